/*
 * Holds the fixed tables behind the rate sources: the sources, the currency and gold rows a page
 * lists, and the words for each currency code, each built once as a function-local static on first
 * call and returned by reference. The lookups only read these tables, and SpokenFigure uses the
 * currency words to turn a figure as shown into digits, a decimal comma and a spoken unit.
 */
#include "core/sources/Sources.h"

namespace Sources {

using CrossRates::DefaultSet;

const std::array<Source, Count> &All()
{
    // Entry order fixes each source's index in the returned array; the braces fill Source's fields
    // in declaration order, so a new entry must give them in that same order.
    static const std::array<Source, Count> sources{{
        {u"tcmb", u"TCMB", u"Merkez Bankası", u"Son Güncelleme", PageKind::Bulletin, {}, 100, {}, 12, true,
         DefaultSet::A},
        {u"serbest", u"Serbest Piyasa", u"Serbest Piyasa", u"SerbestPiyasa Son Güncelleme", PageKind::Bank,
         u"/banka", 1, {}, 1, true, DefaultSet::A},
        {u"sekerbank", u"ŞekerBank", u"ŞekerBank", u"ŞekerBank Son Güncelleme", PageKind::Bank,
         u"/banka/sekerbank", 100, {}, 3, true, DefaultSet::B},
        {u"akbank", u"AkBank", u"AkBank", u"AkBank Son Güncelleme", PageKind::Bank, u"/banka/akbank", 100,
         {{{u"SAR", u"/banka/garanti"}}}, 4, true, DefaultSet::B},
        {u"isbank", u"İşBankası", u"İşBank", u"İşBank Son Güncelleme", PageKind::Bank, u"/banka/isbank", 100, {}, 5,
         true, DefaultSet::B},
        {u"garanti", u"Garanti", u"Garanti", u"Garanti Son Güncelleme", PageKind::Bank, u"/banka/garanti", 100, {}, 2,
         true, DefaultSet::B},
        {u"yapikredi", u"YapıKredi", u"YapıKredi", u"YapıKredi Son Güncelleme", PageKind::Bank, u"/banka/yapikredi",
         100, {{{u"JPY", u"/banka/isbank"}}}, 6, true, DefaultSet::B},
        {u"ziraat", u"Ziraat", u"Ziraat", u"Ziraat Son Güncelleme", PageKind::Bank, u"/banka/ziraat", 100,
         {{{u"JPY", u"/banka/isbank"}}}, 7, true, DefaultSet::B},
        {u"teb", u"TEB", u"Teb", u"Teb Son Güncelleme", PageKind::Bank, u"/banka/teb", 100,
         {{{u"JPY", u"/banka/garanti"}, {u"CHF", u"/banka/garanti"}}}, 8, true, DefaultSet::B},
        {u"halkbank", u"HalkBank", u"HalkBank", u"HalkBank Son Güncelleme", PageKind::Bank, u"/banka/halkbank", 1, {},
         9, true, DefaultSet::B},
        {u"vakifbank", u"VakıfBank", u"VakıfBank", u"VakıfBank Son Güncelleme", PageKind::Bank, u"/banka/vakifbank",
         100, {}, 10, true, DefaultSet::B},
        {u"finansbank", u"FinansBank", u"FinansBank", u"FinansBank Son Güncelleme", PageKind::Bank,
         u"/banka/finansbank", 1, {}, 11, true, DefaultSet::B},
        {u"altin", u"Altın", u"Altın", u"Altın Son Güncelleme", PageKind::Gold, u"/fiyat", 1, {}, 15, false,
         DefaultSet::A},
    }};
    return sources;
}

int IndexOfId(QStringView id)
{
    // A linear scan that compares ids without regard to case, so "TCMB" finds the same entry as
    // "tcmb"; the first match wins and -1 means none.
    for (int i = 0; i < Count; ++i)
        if (At(i).id.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringView Source::pathFor(QStringView key) const
{
    // A borrowed entry with the same non-empty key overrides the source's own page: a source
    // borrowing JPY from another path answers that path for "JPY" and pagePath for "USD". An empty
    // key passed in falls through to pagePath, since empty entry keys are skipped.
    for (const BorrowedPage &page : borrowed)
        if (!page.key.isEmpty() && page.key == key)
            return page.path;
    return pagePath;
}

// Windows-1254: ı FD, İ DD, ç E7, Ç C7, ş FE. A literal is split where a hex
// escape would swallow the letter after it.
const std::array<Currency, RowCount> &RowCurrencies()
{
    static const std::array<Currency, RowCount> currencies{{
        {u"EURO", u"EUR", "Euro", 176, 239, "1 EURO"},
        {u"USD", u"USD", "ABD Dolar\xFD", 194, 263, "1 ABD DOLARI"},
        {u"SAR", u"SAR", "Suudi Arabistan Riyali", 234, 315, "1 SUUD\xDD ARAB\xDDSTAN R\xDDYAL\xDD"},
        {u"GBP", u"GBP", "\xDDngiliz Sterlini", 212, 287, "1 \xDDNG\xDDL\xDDZ STERL\xDDN\xDD"},
        {u"JPY", u"JPY", "Japon Yeni", 194, 263, "100 JAPON YEN\xDD"},
        {u"CHF", u"CHF", "\xDDsvi\xE7re Frang\xFD", 206, 279, "1 \xDDSV\xDD\xC7RE FRANGI"},
        {u"CAD", u"CAD", "Kanada Dolar\xFD", 203, 275, "1 KANADA DOLARI"},
        {u"NOK", u"NOK", "Norve\xE7 Kronu", 200, 271, "1 NORVE\xC7 KRONU"},
        {u"AUD", u"AUD", "Avustralya Dolar\xFD", 215, 291, "1 AVUSTRALYA DOLARI"},
        {u"DKK", u"DKK", "Danimarka Kronu", 209, 283, "1 DAN\xDDMARKA KRONU"},
        {u"SEK", u"SEK", "\xDDsve\xE7 Kronu", 197, 267, "1 \xDDSVE\xC7 KRONU"},
    }};
    return currencies;
}

const std::array<GoldKind, RowCount> &GoldKinds()
{
    // Holds RowCount entries like RowCurrencies, so one row index serves either table in ItemKey.
    static const std::array<GoldKind, RowCount> kinds{{
        {u"Ata Cumhuriyet", u"ata", "Ata Cumhuriyet", u"ATA CUMHURİYET", u"Ata Cumhuriyet", 129, 206},
        {u"Çeyrek Altın", u"ceyrek", "\xC7" "eyrek Alt\xFDn", u"ÇEYREK ALTIN", u"Çeyrek Altın", 125, 199},
        {u"Gremse Altın", u"gremse", "Gremse Alt\xFDn", u"GREMSE ALTIN", u"Gremse Altın", 125, 200},
        {u"Gram Altın (Has)", u"gram", "Gram Alt\xFDn (Has)", u"GRAM ALTIN (HAS)", u"Gram Altın (Has)", 133, 211},
        {u"Hamit Altın", u"hamit", "Hamit Alt\xFDn", u"HAMİT ALTIN", u"Hamit Altın", 123, 197},
        {u"Reşat Altın", u"resat", "Re\xFE" "at Alt\xFDn", u"REŞAT ALTIN", u"Reşat Altın", 123, 197},
        {u"Tam Altın", u"tam", "Tam Alt\xFDn", u"TAM ALTIN", u"Tam Altın", 119, 191},
        {u"Yarım Altın", u"yarim", "Yar\xFDm Alt\xFDn", u"YARIM ALTIN", u"Yarım Altın", 123, 197},
        {u"14 Ayar Altın", u"ayar14", "14 Ayar Alt\xFDn", u"14 AYAR ALTIN", u"14 Ayar Altın", 127, 202},
        {u"18 Ayar Altın", u"ayar18", "18 Ayar Alt\xFDn", u"18 AYAR ALTIN", u"18 Ayar Altın", 127, 202},
        {u"22 Ayar Bilezik", u"bilezik", "22 Ayar Bilezik", u"22 AYAR BİLEZİK", u"22 Ayar Bilezik", 131, 208},
    }};
    return kinds;
}

const std::array<CurrencyWords, CrossRates::CurrencyCount> &CurrencyWordList()
{
    // Entry 0 is the lira, which SpokenFigure takes for TL and TLR; the others follow the code
    // order of the currency rows.
    static const std::array<CurrencyWords, CrossRates::CurrencyCount> words{{
        {u"TRY", u"Türk Lirası", u"lira"},
        {u"EUR", u"Euro", u"euro"},
        {u"USD", u"ABD Doları", u"ABD doları"},
        {u"SAR", u"Suudi Arabistan Riyali", u"Suudi Arabistan riyali"},
        {u"GBP", u"İngiliz Sterlini", u"İngiliz sterlini"},
        {u"JPY", u"Japon Yeni", u"Japon yeni"},
        {u"CHF", u"İsviçre Frangı", u"İsviçre frangı"},
        {u"CAD", u"Kanada Doları", u"Kanada doları"},
        {u"NOK", u"Norveç Kronu", u"Norveç kronu"},
        {u"AUD", u"Avustralya Doları", u"Avustralya doları"},
        {u"DKK", u"Danimarka Kronu", u"Danimarka kronu"},
        {u"SEK", u"İsveç Kronu", u"İsveç kronu"},
    }};
    return words;
}

QString SpokenFigure(QStringView shown, QChar decimalSep)
{
    const QStringView text = shown.trimmed();
    // The boxes write the lira "TL" and the calculator "TLR"; both are said "lira".
    QStringView number = text;
    QStringView unit;
    // Only the word after the last blank can name a unit; with no blank the whole trimmed text is
    // read as the number.
    if (const qsizetype blank = text.lastIndexOf(u' '); blank > 0) {
        const QStringView code = text.mid(blank + 1);
        const auto &words = CurrencyWordList();
        if (code == u"TL" || code == u"TLR")
            unit = words[0].unit;
        // Runs after the TL check and also matches TRY. An unknown code leaves unit empty, so the
        // blank stays in number and the loop below returns the text unchanged.
        for (const CurrencyWords &w : words) {
            if (code == w.code)
                unit = w.unit;
        }
        if (!unit.isEmpty())
            number = text.left(blank).trimmed();
    }
    // Group separators are dropped; the decimal separator is tested first, so it wins should the
    // two ever be equal.
    const QChar groupSep = CrossRates::GroupSeparator(decimalSep);
    QString spoken;
    spoken.reserve(number.size() + unit.size() + 1);
    bool digits = false;
    // Worked through: "12.5 USD" with '.' as decimalSep gives number "12.5", the dot becomes a
    // comma and the unit is appended, making "12,5 ABD doları".
    for (const QChar c : number) {
        if (c == decimalSep)
            spoken.append(u',');
        else if (c == groupSep)
            continue;
        else if (c.isDigit() || c == u'-')
            spoken.append(c);
        else
            return text.toString();
        digits = digits || c.isDigit();
    }
    // Signs and separators without a digit, such as "-", are also returned as shown.
    if (!digits)
        return text.toString();
    if (!unit.isEmpty())
        spoken.append(u' ').append(unit);
    return spoken;
}

QStringView ItemKey(int source, int row)
{
    // Gold selects the gold table and every other source the currency table; row is used
    // unchecked, so it must lie within 0..RowCount-1.
    return source == Gold ? GoldKinds()[std::size_t(row)].key : RowCurrencies()[std::size_t(row)].key;
}

} // namespace Sources
