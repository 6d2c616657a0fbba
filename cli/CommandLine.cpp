/*
 * Turns the arguments of tarvena-cli into a Request or a Turkish error text, and supplies the help
 * and version texts. Parse runs QCommandLineParser for the options, then decides in order: help,
 * version, the json/csv clash, the command word, options that do not belong to that command, the
 * --from/--to dates and last each command's own words. Lookups that map currency codes, rate rows,
 * city names and amounts to indices and values serve both Parse and the alarm reader. Parsing
 * stops at the first error, leaving the Request filled only up to that point.
 */
#include "cli/CommandLine.h"
#include "core/compare/Comparison.h"

#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace Cli {

namespace {

// Order matters: CurrencyOfCode returns positions in this list, TRY at 0, CodeOfCurrency maps them
// back, and ItemOfName turns position n into rate row n - 1.
const QStringList CurrencyCodes{QStringLiteral("TRY"), QStringLiteral("EUR"), QStringLiteral("USD"),
                                QStringLiteral("SAR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
                                QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("NOK"),
                                QStringLiteral("AUD"), QStringLiteral("DKK"), QStringLiteral("SEK")};

// Lower case, Turkish letters as their plain Latin neighbours, blanks, hyphens and
// underscores as one blank: what a user can type on any keyboard.
QString folded(const QString &text)
{
    QString out;
    // NFD splits letters such as Ş, ç, ğ, ö, ü and İ into a base letter and a non-spacing mark,
    // which the loop drops; ı has no such split and is mapped by hand. Example: "İstanbul-Avrupa"
    // becomes "istanbul avrupa".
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
    // simplified trims and collapses runs of blanks, so "istanbul--avrupa" and " istanbul avrupa "
    // fold alike.
    return out.simplified();
}

// The lower-case words that commandOf in Parse compares against; the empty fallback is reached
// only by a value outside the enum.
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
    case Command::Alarm: return QStringLiteral("alarm");
    case Command::Help: return QStringLiteral("help");
    case Command::Version: return QStringLiteral("version");
    }
    return {};
}

// Ids of all sources joined by blanks, for error messages and the general help.
QString sourceList()
{
    QStringList ids;
    for (const Sources::Source &s : Sources::All())
        ids << s.id.toString();
    return ids.join(u' ');
}

// Short names of the gold kinds joined by blanks: the spellings ItemOfName accepts for the gold
// source.
QString goldList()
{
    QStringList names;
    for (const Sources::GoldKind &g : Sources::GoldKinds())
        names << g.shortName.toString();
    return names.join(u' ');
}

// "all", or source names; nothing given means all.
// A word of the user's, with or without Turkish letters: "satış" or "satis".
bool isWord(const QString &given, std::initializer_list<const char16_t *> words)
{
    // Compared case-insensitively against each listed spelling; callers list the Turkish spelling
    // and its plain Latin one, since ignoring case does not make ş equal s.
    for (const char16_t *word : words)
        if (given.compare(QString::fromUtf16(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "alarm list", "alarm add KAYNAK|any CİNS alış|satış altına|üstüne|değişim DEĞER", "alarm remove NO".
bool readAlarm(const QStringList &words, Request &r, QString &error)
{
    const QString usage = QStringLiteral("Kullanım: tarvena-cli alarm list | add KAYNAK|any CİNS alış|satış "
                                         "altına|üstüne|değişim DEĞER | remove NO");
    // Word counts are exact: list takes nothing after it, remove one number, add five words;
    // anything else, or an unknown action, gets the usage text.
    const QString action = words.value(0).toLower();
    if (action == u"list" && words.size() == 1) {
        r.alarmAction = AlarmAction::List;
        return true;
    }
    if (action == u"remove" && words.size() == 2) {
        bool ok = false;
        r.alarmAction = AlarmAction::Remove;
        // A number that does not parse, or is 0 or negative, is refused; the return value counts
        // on error being empty on entry.
        r.alarmId = words[1].toLongLong(&ok);
        if (!ok || r.alarmId <= 0)
            error = QStringLiteral("Geçersiz alarm numarası: \"%1\".").arg(words[1]);
        return error.isEmpty();
    }
    if (action != u"add" || words.size() != 6) {
        error = usage;
        return false;
    }
    r.alarmAction = AlarmAction::Add;
    Alarms::Rule &rule = r.alarmRule;
    const bool any = isWord(words[1], {u"any", u"herhangi"});
    // "any" or "herhangi" stands for every source; otherwise IndexOfId gives -1 for an unknown id,
    // which is checked next.
    rule.source = any ? Alarms::AnySource : Sources::IndexOfId(words[1]);
    if (rule.source == -1 && !any) {
        error = QStringLiteral("Bilinmeyen kaynak: \"%1\". Kaynaklar: any, %2").arg(words[1], sourceList());
        return false;
    }
    // With any there is no source index, so the kind is looked up as for source 1.
    rule.row = ItemOfName(any ? 1 : rule.source, words[2]);
    if (rule.row < 0) {
        error = rule.source == Sources::Gold
                    ? QStringLiteral("Bilinmeyen altın cinsi: \"%1\". Cinsler: %2").arg(words[2], goldList())
                    : QStringLiteral("Bilinmeyen para birimi: \"%1\".").arg(words[2]);
        return false;
    }
    if (isWord(words[3], {u"alış", u"alis"}))
        rule.side = Alarms::Side::Buy;
    else if (isWord(words[3], {u"satış", u"satis"}))
        rule.side = Alarms::Side::Sell;
    else {
        error = QStringLiteral("Taraf alış ya da satış olmalı: \"%1\".").arg(words[3]);
        return false;
    }
    if (isWord(words[4], {u"altına", u"altina"}))
        rule.condition = Alarms::Condition::Below;
    else if (isWord(words[4], {u"üstüne", u"ustune"}))
        rule.condition = Alarms::Condition::Above;
    else if (isWord(words[4], {u"değişim", u"degisim"}))
        rule.condition = Alarms::Condition::ChangesBy;
    else {
        error = QStringLiteral("Koşul altına, üstüne ya da değişim olmalı: \"%1\".").arg(words[4]);
        return false;
    }
    // The level must parse and be above zero, for a percentage change as for a price.
    const std::optional<double> level = AmountOf(words[5]);
    if (!level || *level <= 0) {
        error = QStringLiteral("Geçersiz değer: \"%1\".").arg(words[5]);
        return false;
    }
    rule.level = *level;
    return true;
}

bool readSources(const QStringList &names, QList<int> &sources, QString &error)
{
    // No names, or the single word all in any case, select every source in index order; all among
    // other names is looked up as an ordinary id.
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
        // A source named twice is kept once, at its first position. On a bad name, sources keeps
        // those appended before it.
        if (!sources.contains(index))
            sources.append(index);
    }
    return true;
}

} // namespace

int CurrencyOfCode(const QString &code)
{
    // TL and TRL are other names of TRY (0) and EURO of EUR (1); other text is trimmed and
    // upper-cased first, so " usd " gives 2, and an unknown code gives -1.
    const QString upper = code.trimmed().toUpper();
    if (upper == u"TL" || upper == u"TRL")
        return 0;
    if (upper == u"EURO")
        return 1;
    return int(CurrencyCodes.indexOf(upper));
}

int ItemOfName(int source, const QString &name)
{
    // Gold kinds match case-insensitively by short name after trimming; the row is the kind's
    // position.
    if (source == Sources::Gold) {
        for (std::size_t i = 0; i < Sources::GoldKinds().size(); ++i)
            if (Sources::GoldKinds()[i].shortName.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    const int currency = CurrencyOfCode(name);
    // Rate rows have no TRY, so currency n is row n - 1: EUR (1) is row 0, while TRY (0) and
    // unknown codes (-1) both give -1.
    return currency > 0 ? currency - 1 : -1;
}

QString CodeOfCurrency(int currency)
{
    // An index outside the list, -1 included, gives an empty string.
    return currency >= 0 && currency < CurrencyCodes.size() ? CurrencyCodes[currency] : QString();
}

int CityOfName(const QString &name)
{
    const QString wanted = folded(name);
    // A name that folds to nothing, e.g. "--" or only blanks, is refused before any comparison.
    if (wanted.isEmpty())
        return -1;
    // Each city's text is folded on every call; the first match wins.
    for (std::size_t i = 0; i < Cities().size(); ++i)
        if (folded(Cities()[i].text.toString()) == wanted)
            return int(i);
    return -1;
}

std::optional<double> AmountOf(const QString &text)
{
    return Compare::ParseAmount(text);
}

namespace {

// Shared by the general help and every command's help.
const QString FormatsText = QStringLiteral(
    "Biçimler:\n"
    "  --json             Programlar için tek bir JSON belgesi (sayılar sayı, zamanlar\n"
    "                     UTC farkıyla ISO 8601; yapısı: man tarvena-cli).\n"
    "  --csv              Türkçe ayarlı bir hesap tablosu için CSV: UTF-8 (BOM), alanlar\n"
    "                     arasında \";\", ondalık virgül, basamak ayırıcısız sayılar,\n"
    "                     GG.AA.YYYY SS:DD:ss tarihler. Betikler --json kullanmalı.\n");

QString commandHelp(Command c)
{
    switch (c) {
    case Command::Update:
        // %1 is FirstBulletinDate as dd.MM.yyyy, as in the backfill text.
        return QStringLiteral("Kullanım: tarvena-cli update [KAYNAK…|all] [--date YYYY-AA-GG] [--alarms] [--json|--csv]\n\n"
                              "Kaynakları günceller, saklar ve değişimleriyle gösterir. --date Merkez Bankası\n"
                              "bülteninin tarihidir (varsayılan: bugün, hafta sonunda son cuma); gelecekteki\n"
                              "ya da %1 öncesindeki bir tarih kullanım hatasıdır. Hafta sonu ve tatil\n"
                              "günlerinin bülteni yoktur; saklanan hiçbir şey değişmez. --alarms saklanan\n"
                              "kurlarla alarmlara bakar; çalan alarm masaüstü bildirimi olarak gönderilir,\n"
                              "oturum veri yolu yoksa yazılır.\n")
            .arg(FirstBulletinDate.toString(u"dd.MM.yyyy"));
    case Command::Show:
        return QStringLiteral("Kullanım: tarvena-cli show [KAYNAK…|all] [--json|--csv]\n\n"
                              "Saklanan kurları ve güncelleme zamanlarını ağa çıkmadan gösterir. Hiç\n"
                              "güncellenmemiş bir kaynak gösterilmez ve çıkış durumu 1 olur.\n");
    case Command::Convert:
        return QStringLiteral("Kullanım: tarvena-cli convert MİKTAR PARA [--source KAYNAK] [--json|--csv]\n\n"
                              "Miktarı bir kaynağın saklanan kurlarıyla on iki para birimine çevirir\n"
                              "(varsayılan kaynak: serbest). Miktar 2.5 ya da 2,5 yazılabilir. Saklanmış\n"
                              "kur yoksa hiçbir şey hesaplanmaz (çıkış durumu 1).\n");
    case Command::Best:
        return QStringLiteral("Kullanım: tarvena-cli best PARA [--amount MİKTAR] [--json|--csv]\n\n"
                              "Paranın en ucuz alınacağı ve en pahalı satılacağı kaynağı saklanan kurlar\n"
                              "arasından bulur. Merkez Bankası gösterge olarak listelenir, seçilmez; iş\n"
                              "gününden eski kurlar \"eski\" diye işaretlenir.\n");
    case Command::Fuel:
        return QStringLiteral("Kullanım: tarvena-cli fuel ŞEHİR [--json|--csv]\n\n"
                              "Şehrin akaryakıt fiyatlarını (TL/litre) gösterir, ör. istanbul-avrupa.\n");
    case Command::History:
        return QStringLiteral("Kullanım: tarvena-cli history KAYNAK CİNS [--from YYYY-AA-GG] [--to YYYY-AA-GG]"
                              " [--json|--csv]\n\n"
                              "Bir kaynağın bir cinsinin geçmişini (saklanan her değişiklik) gösterir;\n"
                              "tarihler dahildir. CİNS bir para kodu (USD) ya da altın cinsidir (gram).\n");
    case Command::Backfill:
        return QStringLiteral("Kullanım: tarvena-cli backfill --from YYYY-AA-GG --to YYYY-AA-GG [--json|--csv]\n\n"
                              "Aralıktaki hafta içi günlerin Merkez Bankası bültenlerini geçmişe ekler;\n"
                              "geçmişte olanlar yeniden indirilmez. Tarihler %1 ile bugün arasında olmalı.\n")
            .arg(FirstBulletinDate.toString(u"dd.MM.yyyy"));
    case Command::Alarm:
        return QStringLiteral("Kullanım: tarvena-cli alarm list [--json|--csv]\n"
                              "          tarvena-cli alarm add KAYNAK|any CİNS alış|satış altına|üstüne|değişim DEĞER\n"
                              "          tarvena-cli alarm remove NO\n\n"
                              "Pencereyle ortak alarmları listeler, ekler, siler. any: on iki kaynağın en iyisi\n"
                              "(satışta en ucuzu, alışta en pahalısı). değişim: kurulduğundan beri yüzde DEĞER\n"
                              "kadar değişirse. Bir alarm koşulu doğru olunca bir kez çalar, koşul yeniden\n"
                              "yanlış olunca yeniden kurulur. Örnek: alarm add any USD satış altına 50\n");
    case Command::Help:
        return QStringLiteral("Kullanım: tarvena-cli help [KOMUT]\n\nGenel yardımı ya da bir komutun yardımını gösterir.\n");
    case Command::Version:
        return QStringLiteral("Kullanım: tarvena-cli version\n\nSürümü gösterir.\n");
    }
    return {};
}

} // namespace

QString VersionText()
{
    return QStringLiteral("tarvena-cli %1").arg(QStringLiteral(TARVENA_VERSION));
}

QString HelpText(Command command)
{
    // The command's help ends in a newline, so the added one leaves a blank line before the
    // formats; the exit codes follow after another.
    return commandHelp(command) + u'\n' + FormatsText
           + QStringLiteral("\nÇıkış durumu: 0 başarılı, 1 bir kaynak başarısız ya da saklanmış kur yok,\n"
                            "2 kullanım hatası, 3 kur deposu ya da geçmiş kullanılamıyor.\n");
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
               "  show [KAYNAK…|all] Saklanan kurları ve güncelleme zamanlarını gösterir.\n"
               "  convert MİKTAR PARA [--source KAYNAK]\n"
               "                     Miktarı bir kaynağın saklanan kurlarıyla on iki para\n"
               "                     birimine çevirir (varsayılan kaynak: serbest).\n"
               "  best PARA [--amount MİKTAR]\n"
               "                     Paranın en ucuz alınacağı ve en pahalı satılacağı kaynağı\n"
               "                     saklanan kurlar arasından bulur.\n"
               "  fuel ŞEHİR         Şehrin akaryakıt fiyatlarını gösterir (ör. istanbul-avrupa).\n"
               "  history KAYNAK CİNS [--from YYYY-AA-GG] [--to YYYY-AA-GG]\n"
               "                     Bir kaynağın bir cinsinin geçmişini gösterir.\n"
               "  backfill --from YYYY-AA-GG --to YYYY-AA-GG\n"
               "                     Aralıktaki Merkez Bankası bültenlerini geçmişe ekler.\n"
               "  help [KOMUT]       Bu yardımı ya da bir komutun yardımını gösterir.\n"
               "  version            Sürümü gösterir.\n"
               "\n"
               "Kaynaklar: %1\n"
               "Para birimleri: TRY (TL) EUR USD SAR GBP JPY CHF CAD NOK AUD DKK SEK\n"
               "Altın cinsleri: %2\n"
               "\n")
               .arg(sourceList(), goldList())
           + FormatsText
           + QStringLiteral("  -h, --help         Yardımı gösterir (KOMUT --help: o komutun yardımı).\n"
                            "  -v, --version      Sürümü gösterir.\n"
                            "\n"
                            "Çıkış durumu: 0 başarılı, 1 bir kaynak başarısız ya da saklanmış kur yok,\n"
                            "2 kullanım hatası, 3 kur deposu ya da geçmiş kullanılamıyor.\n");
}

Parsed Parse(const QStringList &args, QDate today)
{
    // An invalid today, such as a default QDate, means the current date; a fixed day makes the
    // bulletin range checks repeatable.
    if (!today.isValid())
        today = QDate::currentDate();
    Parsed parsed;
    Request &r = parsed.request;

    QCommandLineParser parser;
    // Single-dash words are read as long options, so -json works as --json.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // Giving a value name makes these five options take a value.
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("tarih"));
    const QCommandLineOption source(QStringLiteral("source"), QString(), QStringLiteral("kaynak"));
    const QCommandLineOption amount(QStringLiteral("amount"), QString(), QStringLiteral("miktar"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("tarih"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("tarih"));
    const QCommandLineOption alarms(QStringLiteral("alarms"));
    parser.addOptions({json, csv, help, version, date, source, amount, from, to, alarms});
    // QCommandLineParser takes the first argument as the program's name. Its own
    // error texts are English: only which option it was is taken from it.
    if (!parser.parse(QStringList{QStringLiteral("tarvena-cli")} + args)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // One-letter names get a single dash and others two: an unknown x is reported as -x,
            // an unknown foo as --foo.
            const QString name = parser.unknownOptionNames().constFirst();
            parsed.error = QStringLiteral("Bilinmeyen seçenek: %1%2. Yardım için: tarvena-cli --help")
                               .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        } else {
            // Any other failure: the first single-quoted part of Qt's error text is taken as the
            // option's name; with no quote a general message is given.
            const QRegularExpressionMatch quoted =
                QRegularExpression(QStringLiteral("'([^']*)'")).match(parser.errorText());
            parsed.error = quoted.hasMatch()
                               ? QStringLiteral("%1 seçeneği bir değer ister.").arg(quoted.captured(1))
                               : QStringLiteral("Seçenekler okunamadı. Yardım için: tarvena-cli --help");
        }
        return parsed;
    }

    QStringList words = parser.positionalArguments();
    // Found reports whether word names a command; a plain flag rather than an
    // optional, which GCC's optimiser takes for read uninitialised.
    const auto commandOf = [](const QString &word, bool &found) {
        // When found is false the returned Help is only a placeholder; every caller checks found
        // first.
        static const QList<Command> commands{Command::Update,  Command::Show,     Command::Convert,
                                             Command::Best,    Command::Fuel,     Command::History,
                                             Command::Backfill, Command::Alarm,   Command::Help,
                                             Command::Version};
        found = true;
        for (const Command c : commands)
            if (commandName(c) == word.toLower())
                return c;
        found = false;
        return Command::Help;
    };
    bool known = false;
    // No words counts as help here, but known stays false, so only --help or --version act on it;
    // otherwise the missing command is reported further down.
    const Command firstCommand = words.isEmpty() ? Command::Help : commandOf(words.constFirst(), known);

    // "COMMAND --help", "help COMMAND", "--help": a command's help or the general one.
    const bool helpWord = known && firstCommand == Command::Help;
    if (parser.isSet(help) || helpWord) {
        r.command = Command::Help;
        // After "help" the topic is the next word; with --help it is the first word, so "convert
        // --help" asks for convert's help and "--help" alone for the general one.
        const QStringList rest = helpWord ? words.mid(1) : words.mid(0, 1);
        if (helpWord && rest.size() > 1) {
            parsed.error = QStringLiteral("Kullanım: tarvena-cli help [KOMUT]");
            return parsed;
        }
        if (!rest.isEmpty()) {
            bool topicKnown = false;
            const Command topic = commandOf(rest.constFirst(), topicKnown);
            // Only a known topic is stored; "foo --help" and "help foo" both end in the unknown
            // command error.
            if (topicKnown)
                r.helpTopic = topic;
            if (!topicKnown) {
                parsed.error = QStringLiteral("Bilinmeyen komut: \"%1\". Yardım için: tarvena-cli --help").arg(rest.constFirst());
                return parsed;
            }
        }
        return parsed;
    }
    if (parser.isSet(version) || (known && firstCommand == Command::Version)) {
        r.command = Command::Version;
        if (words.size() > 1) {
            parsed.error = QStringLiteral("Kullanım: tarvena-cli version");
            return parsed;
        }
        return parsed;
    }
    // Checked after help and version, so "--help --json --csv" still gives help.
    if (parser.isSet(json) && parser.isSet(csv)) {
        parsed.error = QStringLiteral("--json ile --csv birlikte kullanılamaz.");
        return parsed;
    }
    r.format = parser.isSet(json) ? Format::Json : parser.isSet(csv) ? Format::Csv : Format::Table;

    if (words.isEmpty()) {
        parsed.error = QStringLiteral("Komut eksik. Yardım için: tarvena-cli --help");
        return parsed;
    }
    // The command word leaves words here, so the counts below see only the command's own words.
    const QString name = words.takeFirst().toLower();
    if (!known) {
        parsed.error = QStringLiteral("Bilinmeyen komut: \"%1\". Yardım için: tarvena-cli --help").arg(name);
        return parsed;
    }
    r.command = firstCommand;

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
    // --date and --alarms go with update only, --source with convert, --amount with best, --from
    // and --to with history and backfill. For show, --date is already refused here, so readDate in
    // the switch finds it unset.
    if (refuse(date, {Command::Update}) || refuse(source, {Command::Convert})
        || refuse(amount, {Command::Best}) || refuse(from, {Command::History, Command::Backfill})
        || refuse(to, {Command::History, Command::Backfill}) || refuse(alarms, {Command::Update}))
        return parsed;
    r.checkAlarms = parser.isSet(alarms);

    // The exact count of words after the command, e.g. 2 for history KAYNAK CİNS; otherwise the
    // given usage becomes the error.
    const auto wantWords = [&](qsizetype count, const QString &usage) {
        if (words.size() == count)
            return true;
        parsed.error = QStringLiteral("Kullanım: tarvena-cli ") + usage;
        return false;
    };

    // A day as YYYY-MM-DD, nothing else.
    const auto readDate = [&](const QCommandLineOption &option, QDate &out) {
        // An unset option leaves out as it was and passes.
        if (!parser.isSet(option))
            return true;
        const QString text = parser.value(option);
        out = QDate::fromString(text, Qt::ISODate);
        // Besides parsing as ISO, the text must be exactly ten characters, YYYY-MM-DD.
        if (!out.isValid() || text.size() != 10) {
            parsed.error = QStringLiteral("Geçersiz tarih: \"%1\" (YYYY-AA-GG bekleniyor).").arg(text);
            return false;
        }
        return true;
    };
    // A bulletin of the future or of before the first one: no server has it, so
    // no server is asked.
    const auto bulletinDay = [&](const QDate &day) {
        // An invalid day, i.e. none given, passes; a valid one must lie between FirstBulletinDate
        // and today, both included.
        if (!day.isValid() || (day <= today && day >= FirstBulletinDate))
            return true;
        parsed.error = day > today
                           ? QStringLiteral("%1 henüz gelmedi: gelecekteki bir günün bülteni yok (bugün %2).")
                                 .arg(day.toString(u"dd.MM.yyyy"), today.toString(u"dd.MM.yyyy"))
                           : QStringLiteral("%1 için bülten yok: Merkez Bankası bültenleri %2 tarihinde başlar.")
                                 .arg(day.toString(u"dd.MM.yyyy"), FirstBulletinDate.toString(u"dd.MM.yyyy"));
        return false;
    };
    if (!readDate(from, r.from) || !readDate(to, r.to))
        return parsed;
    // Equal dates are allowed: a range of one day.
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
        if (!readSources(words, r.sources, parsed.error) || !readDate(date, r.date) || !bulletinDay(r.date))
            return parsed;
        break;
    case Command::History: {
        if (!wantWords(2, QStringLiteral("history KAYNAK CİNS [--from YYYY-AA-GG] [--to YYYY-AA-GG]")))
            return parsed;
        // The source id comes first, then a currency code or, for the gold source, a gold kind's
        // short name.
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
        // Backfill takes no words; both dates are required, and each must lie within the bulletin
        // range.
        if (!wantWords(0, QStringLiteral("backfill --from YYYY-AA-GG --to YYYY-AA-GG")))
            return parsed;
        if (!r.from.isValid() || !r.to.isValid()) {
            parsed.error = QStringLiteral("backfill için --from ve --to gerekli (YYYY-AA-GG).");
            return parsed;
        }
        if (!bulletinDay(r.from) || !bulletinDay(r.to))
            return parsed;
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
        // TRY (0) is accepted here, unlike best; --source is optional, and the gold source is
        // refused since it has no currency rates.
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
        // <= 0 refuses TRY as well as unknown codes.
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
    case Command::Alarm:
        if (!readAlarm(words, r, parsed.error))
            return parsed;
        break;
    case Command::Fuel:
        if (words.isEmpty()) {
            parsed.error = QStringLiteral("Kullanım: tarvena-cli fuel ŞEHİR");
            return parsed;
        }
        // A city name may come as several words: "istanbul avrupa".
        r.city = CityOfName(words.join(u' '));
        // CityOfName folds the joined words, so "İstanbul Avrupa" and "istanbul-avrupa" name the
        // same city.
        if (r.city < 0) {
            parsed.error = QStringLiteral("Bilinmeyen şehir: \"%1\".").arg(words.join(u' '));
            return parsed;
        }
        break;
    }
    return parsed;
}

} // namespace Cli
