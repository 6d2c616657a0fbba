#include "cli/CommandLine.h"
#include "core/compare/Comparison.h"

#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>

namespace Cli {

namespace {

const QStringList CurrencyCodes{QStringLiteral("TRY"), QStringLiteral("EUR"), QStringLiteral("USD"),
                                QStringLiteral("SAR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
                                QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("NOK"),
                                QStringLiteral("AUD"), QStringLiteral("DKK"), QStringLiteral("SEK")};

// Lower case, Turkish letters as their plain Latin neighbours, blanks, hyphens and
// underscores as one blank: what a user can type on any keyboard.
QString folded(const QString &text)
{
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == u'ı' || c == u'I')
            out.append(u'i');
        else if (c == u'-' || c == u'_' || c.isSpace())
            out.append(u' ');
        else
            out.append(c.toLower());
    }
    return out.simplified();
}

QString commandName(Command c)
{
    switch (c) {
    case Command::Update: return QStringLiteral("update");
    case Command::Show: return QStringLiteral("show");
    case Command::Convert: return QStringLiteral("convert");
    case Command::Best: return QStringLiteral("best");
    case Command::Fuel: return QStringLiteral("fuel");
    case Command::History: return QStringLiteral("history");
    case Command::Backfill: return QStringLiteral("backfill");
    case Command::Help: return QStringLiteral("help");
    case Command::Version: return QStringLiteral("version");
    }
    return {};
}

QString sourceList()
{
    QStringList ids;
    for (const Sources::Source &s : Sources::All())
        ids << s.id.toString();
    return ids.join(u' ');
}

QString goldList()
{
    QStringList names;
    for (const Sources::GoldKind &g : Sources::GoldKinds())
        names << g.shortName.toString();
    return names.join(u' ');
}

// "all", or source names; nothing given means all.
bool readSources(const QStringList &names, QList<int> &sources, QString &error)
{
    if (names.isEmpty() || (names.size() == 1 && names.first().compare(u"all", Qt::CaseInsensitive) == 0)) {
        for (int i = 0; i < Sources::Count; ++i)
            sources.append(i);
        return true;
    }
    for (const QString &name : names) {
        const int index = Sources::IndexOfId(name);
        if (index < 0) {
            error = QStringLiteral("Bilinmeyen kaynak: \"%1\". Kaynaklar: %2 veya all").arg(name, sourceList());
            return false;
        }
        if (!sources.contains(index))
            sources.append(index);
    }
    return true;
}

} // namespace

int CurrencyOfCode(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper == u"TL" || upper == u"TRL")
        return 0;
    if (upper == u"EURO")
        return 1;
    return int(CurrencyCodes.indexOf(upper));
}

int ItemOfName(int source, const QString &name)
{
    if (source == Sources::Gold) {
        for (std::size_t i = 0; i < Sources::GoldKinds().size(); ++i)
            if (Sources::GoldKinds()[i].shortName.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    const int currency = CurrencyOfCode(name);
    return currency > 0 ? currency - 1 : -1;
}

QString CodeOfCurrency(int currency)
{
    return currency >= 0 && currency < CurrencyCodes.size() ? CurrencyCodes[currency] : QString();
}

int CityOfName(const QString &name)
{
    const QString wanted = folded(name);
    if (wanted.isEmpty())
        return -1;
    for (std::size_t i = 0; i < Cities().size(); ++i)
        if (folded(Cities()[i].text.toString()) == wanted)
            return int(i);
    return -1;
}

std::optional<double> AmountOf(const QString &text)
{
    return Compare::ParseAmount(text);
}

QString VersionText()
{
    return QStringLiteral("tarvena-cli %1").arg(QStringLiteral(TARVENA_VERSION));
}

QString HelpText()
{
    return QStringLiteral(
               "Kullanım: tarvena-cli KOMUT [SEÇENEKLER]\n"
               "\n"
               "Döviz kurlarını, altın fiyatlarını ve akaryakıt fiyatlarını pencere açmadan\n"
               "günceller ve gösterir. Kurlar pencereyle aynı depoda (Kurlar.INI) tutulur.\n"
               "\n"
               "Komutlar:\n"
               "  update [KAYNAK…|all] [--date YYYY-AA-GG]\n"
               "                     Kaynakları günceller, saklar ve değişimleriyle gösterir.\n"
               "                     --date: Merkez Bankası bülteninin tarihi (varsayılan: bugün,\n"
               "                     hafta sonunda son cuma).\n"
               "  show [KAYNAK…|all] Saklanan kurları ve güncelleme zamanlarını gösterir.\n"
               "  convert MİKTAR PARA [--source KAYNAK]\n"
               "                     Miktarı bir kaynağın saklanan kurlarıyla on iki para\n"
               "                     birimine çevirir (varsayılan kaynak: serbest).\n"
               "  best PARA [--amount MİKTAR]\n"
               "                     Paranın en ucuz alınacağı ve en pahalı satılacağı kaynağı\n"
               "                     saklanan kurlar arasından bulur.\n"
               "  fuel ŞEHİR         Şehrin akaryakıt fiyatlarını gösterir (ör. istanbul-avrupa).\n"
               "  history KAYNAK CİNS [--from YYYY-AA-GG] [--to YYYY-AA-GG]\n"
               "                     Bir kaynağın bir cinsinin geçmişini (saklanan her değişiklik)\n"
               "                     gösterir; tarihler dahildir.\n"
               "  backfill --from YYYY-AA-GG --to YYYY-AA-GG\n"
               "                     Aralıktaki hafta içi günlerin Merkez Bankası bültenlerini\n"
               "                     geçmişe ekler; geçmişte olanlar yeniden indirilmez.\n"
               "\n"
               "Kaynaklar: %1\n"
               "Para birimleri: TRY (TL) EUR USD SAR GBP JPY CHF CAD NOK AUD DKK SEK\n"
               "Altın cinsleri: %2\n"
               "\n"
               "Seçenekler:\n"
               "  --json             Tek bir JSON belgesi yazar (sayılar sayı, zamanlar ISO 8601).\n"
               "  --csv              Virgülle ayrılmış satırlar yazar.\n"
               "  -h, --help         Bu yardımı gösterir.\n"
               "  -v, --version      Sürümü gösterir.\n"
               "\n"
               "Çıkış durumu: 0 başarılı, 1 bir kaynak ya da indirme başarısız oldu,\n"
               "2 kullanım hatası, 3 kur deposu ya da geçmiş kullanılamıyor.\n")
        .arg(sourceList(), goldList());
}

Parsed Parse(const QStringList &args)
{
    Parsed parsed;
    Request &r = parsed.request;

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("tarih"));
    const QCommandLineOption source(QStringLiteral("source"), QString(), QStringLiteral("kaynak"));
    const QCommandLineOption amount(QStringLiteral("amount"), QString(), QStringLiteral("miktar"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("tarih"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("tarih"));
    parser.addOptions({json, csv, help, version, date, source, amount, from, to});
    // QCommandLineParser takes the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("tarvena-cli")} + args)) {
        parsed.error = QStringLiteral("Geçersiz seçenek: ") + parser.errorText();
        return parsed;
    }
    if (parser.isSet(help)) {
        r.command = Command::Help;
        return parsed;
    }
    if (parser.isSet(version)) {
        r.command = Command::Version;
        return parsed;
    }
    if (parser.isSet(json) && parser.isSet(csv)) {
        parsed.error = QStringLiteral("--json ile --csv birlikte kullanılamaz.");
        return parsed;
    }
    r.format = parser.isSet(json) ? Format::Json : parser.isSet(csv) ? Format::Csv : Format::Table;

    QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        parsed.error = QStringLiteral("Komut eksik. Yardım için: tarvena-cli --help");
        return parsed;
    }
    const QString name = words.takeFirst().toLower();
    static const QList<Command> commands{Command::Update, Command::Show,    Command::Convert, Command::Best,
                                         Command::Fuel,   Command::History, Command::Backfill, Command::Help};
    bool known = false;
    for (const Command c : commands)
        if (commandName(c) == name) {
            r.command = c;
            known = true;
        }
    if (!known) {
        parsed.error = QStringLiteral("Bilinmeyen komut: \"%1\". Yardım için: tarvena-cli --help").arg(name);
        return parsed;
    }

    // Options belong to their commands only.
    const auto refuse = [&](const QCommandLineOption &option, std::initializer_list<Command> allowed) {
        if (!parser.isSet(option))
            return false;
        for (const Command c : allowed)
            if (c == r.command)
                return false;
        parsed.error = QStringLiteral("--%1 seçeneği \"%2\" komutuyla kullanılamaz.")
                           .arg(option.names().constLast(), name);
        return true;
    };
    if (refuse(date, {Command::Update}) || refuse(source, {Command::Convert})
        || refuse(amount, {Command::Best}) || refuse(from, {Command::History, Command::Backfill})
        || refuse(to, {Command::History, Command::Backfill}))
        return parsed;

    const auto wantWords = [&](qsizetype count, const QString &usage) {
        if (words.size() == count)
            return true;
        parsed.error = QStringLiteral("Kullanım: tarvena-cli ") + usage;
        return false;
    };

    // A day as YYYY-MM-DD, nothing else.
    const auto readDate = [&](const QCommandLineOption &option, QDate &out) {
        if (!parser.isSet(option))
            return true;
        const QString text = parser.value(option);
        out = QDate::fromString(text, Qt::ISODate);
        if (out.isValid() && text.size() == 10)
            return true;
        parsed.error = QStringLiteral("Geçersiz tarih: \"%1\" (YYYY-AA-GG bekleniyor).").arg(text);
        return false;
    };
    if (!readDate(from, r.from) || !readDate(to, r.to))
        return parsed;
    if (r.from.isValid() && r.to.isValid() && r.to < r.from) {
        parsed.error = QStringLiteral("--to tarihi --from tarihinden önce olamaz.");
        return parsed;
    }

    switch (r.command) {
    case Command::Help:
    case Command::Version:
        break;
    case Command::Update:
    case Command::Show:
        if (!readSources(words, r.sources, parsed.error) || !readDate(date, r.date))
            return parsed;
        break;
    case Command::History: {
        if (!wantWords(2, QStringLiteral("history KAYNAK CİNS [--from YYYY-AA-GG] [--to YYYY-AA-GG]")))
            return parsed;
        r.source = Sources::IndexOfId(words[0]);
        if (r.source < 0) {
            parsed.error = QStringLiteral("Bilinmeyen kaynak: \"%1\". Kaynaklar: %2").arg(words[0], sourceList());
            return parsed;
        }
        r.row = ItemOfName(r.source, words[1]);
        if (r.row < 0) {
            parsed.error = r.source == Sources::Gold
                               ? QStringLiteral("Bilinmeyen altın cinsi: \"%1\". Cinsler: %2").arg(words[1], goldList())
                               : QStringLiteral("Bilinmeyen para birimi: \"%1\".").arg(words[1]);
            return parsed;
        }
        break;
    }
    case Command::Backfill:
        if (!wantWords(0, QStringLiteral("backfill --from YYYY-AA-GG --to YYYY-AA-GG")))
            return parsed;
        if (!r.from.isValid() || !r.to.isValid()) {
            parsed.error = QStringLiteral("backfill için --from ve --to gerekli (YYYY-AA-GG).");
            return parsed;
        }
        break;
    case Command::Convert: {
        if (!wantWords(2, QStringLiteral("convert MİKTAR PARA [--source KAYNAK]")))
            return parsed;
        const std::optional<double> value = AmountOf(words[0]);
        if (!value) {
            parsed.error = QStringLiteral("Geçersiz miktar: \"%1\".").arg(words[0]);
            return parsed;
        }
        r.amount = *value;
        r.amountGiven = true;
        r.currency = CurrencyOfCode(words[1]);
        if (r.currency < 0) {
            parsed.error = QStringLiteral("Bilinmeyen para birimi: \"%1\".").arg(words[1]);
            return parsed;
        }
        if (parser.isSet(source)) {
            r.source = Sources::IndexOfId(parser.value(source));
            if (r.source < 0 || r.source == Sources::Gold) {
                parsed.error = QStringLiteral("Çevirme için geçersiz kaynak: \"%1\".").arg(parser.value(source));
                return parsed;
            }
        }
        break;
    }
    case Command::Best: {
        if (!wantWords(1, QStringLiteral("best PARA [--amount MİKTAR]")))
            return parsed;
        r.currency = CurrencyOfCode(words[0]);
        if (r.currency <= 0) {
            parsed.error = QStringLiteral("Geçersiz para birimi: \"%1\".").arg(words[0]);
            return parsed;
        }
        if (parser.isSet(amount)) {
            const std::optional<double> value = AmountOf(parser.value(amount));
            if (!value) {
                parsed.error = QStringLiteral("Geçersiz miktar: \"%1\".").arg(parser.value(amount));
                return parsed;
            }
            r.amount = *value;
            r.amountGiven = true;
        }
        break;
    }
    case Command::Fuel:
        if (words.isEmpty()) {
            parsed.error = QStringLiteral("Kullanım: tarvena-cli fuel ŞEHİR");
            return parsed;
        }
        // A city name may come as several words: "istanbul avrupa".
        r.city = CityOfName(words.join(u' '));
        if (r.city < 0) {
            parsed.error = QStringLiteral("Bilinmeyen şehir: \"%1\".").arg(words.join(u' '));
            return parsed;
        }
        break;
    }
    return parsed;
}

} // namespace Cli
