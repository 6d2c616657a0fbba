/*
 * Constant tables for the page readers. BankCurrencies and TcmbCurrencies each list eleven
 * currencies by the name a page prints, in Windows-1254 bytes, next to a code. The three order
 * arrays are permutations of indices into those lists. BankReaderRows gives each bank tab a page
 * path and widget names, and GoldKinds pairs each gold kind's page bytes with its text and two
 * edit names.
 */
#include "core/update/ReaderTables.h"

// Windows-1254: ı FD, İ DD, ç E7, Ç C7, ş FE. A literal is split where a hex
// escape would swallow the letter after it.
const std::array<BankCurrency, 11> BankCurrencies{{
    {"ABD Dolar\xFD", u"USD", 194, 263, 0, 10},
    {"Euro", u"EURO", 176, 239, 20, 21},
    {"Avustralya Dolar\xFD", u"AUD", 215, 291, 7, 17},
    {"Suudi Arabistan Riyali", u"SAR", 234, 315, 1, 11},
    {"\xDDngiliz Sterlini", u"GBP", 212, 287, 2, 12},
    {"Japon Yeni", u"JPY", 194, 263, 3, 13},
    {"\xDDsvi\xE7re Frang\xFD", u"CHF", 206, 279, 4, 14},
    {"Kanada Dolar\xFD", u"CAD", 203, 275, 5, 15},
    {"Norve\xE7 Kronu", u"NOK", 200, 271, 6, 16},
    {"Danimarka Kronu", u"DKK", 209, 283, 8, 18},
    {"\xDDsve\xE7 Kronu", u"SEK", 197, 267, 9, 19},
}};

// EURO, USD, AUD, SAR, GBP, JPY, CHF, CAD, NOK, DKK, SEK
const std::array<int, 11> BankTrendOrder{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// EURO, USD, SAR, GBP, JPY, CHF, CAD, NOK, AUD, DKK, SEK
const std::array<int, 11> BankRowOrder{1, 0, 3, 4, 5, 6, 7, 8, 2, 9, 10};

// Returns the path of the first foreign entry whose key matches, else the row's own pagePath. The
// emptiness test keeps unused entries from matching an empty key. AkBank gets "/banka/garanti" for
// SAR and "/banka/akbank" for USD. TEB sends both JPY and CHF to "/banka/garanti".
QStringView BankReaderRow::pathFor(QStringView key) const
{
    for (const ForeignPage &page : foreign)
        if (!page.key.isEmpty() && page.key == key)
            return page.path;
    return pagePath;
}

// The first field is the tab caption, so "İşBankası" and "TEB" differ from the StoreSources()
// words "İşBank" and "Teb". The seventh field of each row equals that source's index in
// StoreSources(): Serbest Piyasa 1, ŞekerBank 2, Garanti 5. Garanti is listed before ŞekerBank, so
// row position is not that index.
const std::array<BankReaderRow, 11> BankReaderRows{{
    {u"Serbest Piyasa", u"/banka", u"bsSkinStdLabel108", 246, u"bsSkinRadioGroup16", 1, 1, {}},
    {u"Garanti", u"/banka/garanti", u"bsSkinStdLabel36", 71, u"bsSkinRadioGroup6", 100, 5, {}},
    {u"ŞekerBank", u"/banka/sekerbank", u"bsSkinStdLabel96", 211, u"bsSkinRadioGroup14", 100, 2, {}},
    {u"AkBank", u"/banka/akbank", u"bsSkinStdLabel175", 1, u"bsSkinRadioGroup2", 100, 3, {{{u"SAR", u"/banka/garanti"}}}},
    {u"İşBankası", u"/banka/isbank", u"bsSkinStdLabel24", 36, u"bsSkinRadioGroup4", 100, 4, {}},
    {u"YapıKredi", u"/banka/yapikredi", u"bsSkinStdLabel48", 106, u"bsSkinRadioGroup8", 100, 6, {{{u"JPY", u"/banka/isbank"}}}},
    {u"Ziraat", u"/banka/ziraat", u"bsSkinStdLabel60", 281, u"bsSkinRadioGroup18", 100, 7, {{{u"JPY", u"/banka/isbank"}}}},
    {u"TEB", u"/banka/teb", u"bsSkinStdLabel72", 141, u"bsSkinRadioGroup10", 100, 8,
     {{{u"JPY", u"/banka/garanti"}, {u"CHF", u"/banka/garanti"}}}},
    {u"HalkBank", u"/banka/halkbank", u"bsSkinStdLabel120", 316, u"bsSkinRadioGroup20", 1, 9, {}},
    {u"VakıfBank", u"/banka/vakifbank", u"bsSkinStdLabel84", 176, u"bsSkinRadioGroup12", 100, 10, {}},
    {u"FinansBank", u"/banka/finansbank", u"bsSkinStdLabel132", 351, u"bsSkinRadioGroup22", 1, 11, {}},
}};

// The names are in capitals and keep the unit printed in front: "1 " for each currency, but "100 "
// for the yen. EURO comes first and USD second, the reverse of BankCurrencies.
const std::array<TcmbCurrency, 11> TcmbCurrencies{{
    {"1 EURO", u"EURO", u"tl4", u"tl5"},
    {"1 ABD DOLARI", u"USD", u"us4", u"us5"},
    {"1 AVUSTRALYA DOLARI", u"AUD", u"au4", u"au5"},
    {"1 SUUD\xDD ARAB\xDDSTAN R\xDDYAL\xDD", u"SAR", u"sa4", u"sa5"},
    {"1 \xDDNG\xDDL\xDDZ STERL\xDDN\xDD", u"GBP", u"gb4", u"gb5"},
    {"100 JAPON YEN\xDD", u"JPY", u"jp4", u"jp5"},
    {"1 \xDDSV\xDD\xC7RE FRANGI", u"CHF", u"ch4", u"ch5"},
    {"1 KANADA DOLARI", u"CAD", u"ca4", u"ca5"},
    {"1 NORVE\xC7 KRONU", u"NOK", u"no4", u"no5"},
    {"1 DAN\xDDMARKA KRONU", u"DKK", u"dk4", u"dk5"},
    {"1 \xDDSVE\xC7 KRONU", u"SEK", u"se4", u"se5"},
}};

// US dollar, euro, Australian dollar, riyal, pound, yen, franc, Canadian dollar,
// krone, Danish krone, krona
const std::array<int, 11> TcmbDownloadOrder{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The first two fields spell the same name, once as page bytes and once as text. The edit names
// run 407/406 for the first kind, then 396 to 405 and 386 to 395 in order.
const std::array<GoldKind, 11> GoldKinds{{
    {"Ata Cumhuriyet", u"Ata Cumhuriyet", u"bsSkinEdit407", u"bsSkinEdit406", 129, 206, 0},
    {"\xC7" "eyrek Alt\xFDn", u"Çeyrek Altın", u"bsSkinEdit396", u"bsSkinEdit386", 125, 199, 87.413},
    {"Gremse Alt\xFDn", u"Gremse Altın", u"bsSkinEdit397", u"bsSkinEdit387", 125, 200, 874.125},
    {"Gram Alt\xFDn (Has)", u"Gram Altın (Has)", u"bsSkinEdit398", u"bsSkinEdit388", 133, 211, 54.77},
    {"Hamit Alt\xFDn", u"Hamit Altın", u"bsSkinEdit399", u"bsSkinEdit389", 123, 197, 359.64},
    {"Re\xFE" "at Alt\xFDn", u"Reşat Altın", u"bsSkinEdit400", u"bsSkinEdit390", 123, 197, 359.64},
    {"Tam Alt\xFDn", u"Tam Altın", u"bsSkinEdit401", u"bsSkinEdit391", 119, 191, 349.65},
    {"Yar\xFDm Alt\xFDn", u"Yarım Altın", u"bsSkinEdit402", u"bsSkinEdit392", 123, 197, 174.825},
    {"14 Ayar Alt\xFDn", u"14 Ayar Altın", u"bsSkinEdit403", u"bsSkinEdit393", 127, 202, 31.219},
    {"18 Ayar Alt\xFDn", u"18 Ayar Altın", u"bsSkinEdit404", u"bsSkinEdit394", 127, 202, 38.887},
    {"22 Ayar Bilezik", u"22 Ayar Bilezik", u"bsSkinEdit405", u"bsSkinEdit395", 131, 208, 49.95},
}};
