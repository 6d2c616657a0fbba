// The whole program against the sample server: a real main window updates every
// tab at once, then a second window, as the next start of the program, shows the
// figures the first one stored. The tables below are written out from the
// window's published control names rather than taken from the program's own
// tables, so that a wrong row there shows up here.
#include "sample-server/SampleFigures.h"
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleServerThread.h"
#include "sample-server/SampleSite.h"

#include "core/adv/AdvFeedReader.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/desktop/WindowEnvironment.h"
#include "gui/supporters/SupportersWindow.h"
#include "core/fuel/FuelFeed.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/util/TempFolder.h"
#include "gui/update/UpdateBinding.h"
#include "core/sources/Sources.h"
#include "core/update/Update.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const QString Tl = QStringLiteral("  TL");
const QString StampPrefix = QStringLiteral("Son Güncelleme Tarihi : ");

// One rate or gold box and the store value it shows.
struct Figure
{
    QString key;
    QString buyBox;
    QString sellBox;
};

// One updatable tab: its button, store sections and stamp label; currency tabs
// also have a calculator whose result boxes run in calculator order, lira first.
struct Tab
{
    QString caption;
    QString button;
    QString word;         // sections "<word> Alış" and "<word> Satış"
    QString stampSection;
    QString stampLabel;
    QList<Figure> figures;
    QStringList results;  // empty for the gold tab

    QString buySection() const { return word + QStringLiteral(" Alış"); }
    QString sellSection() const { return word + QStringLiteral(" Satış"); }
};

// Calculator order of the stored currencies (index 1 to 11) and their suffixes.
const QStringList CalcKeys{
    QStringLiteral("EURO"), QStringLiteral("USD"), QStringLiteral("SAR"), QStringLiteral("GBP"),
    QStringLiteral("JPY"),  QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("NOK"),
    QStringLiteral("AUD"),  QStringLiteral("DKK"), QStringLiteral("SEK")};
const QStringList CalcSuffixes{
    QStringLiteral("  TLR"), QStringLiteral("  EUR"), QStringLiteral("  USD"), QStringLiteral("  SAR"),
    QStringLiteral("  GBP"), QStringLiteral("  JPY"), QStringLiteral("  CHF"), QStringLiteral("  CAD"),
    QStringLiteral("  NOK"), QStringLiteral("  AUD"), QStringLiteral("  DKK"), QStringLiteral("  SEK")};

QString edit(int n)
{
    return QStringLiteral("bsSkinEdit%1").arg(n);
}

// A bank or free-market tab: rate boxes bsSkinEdit<n> to <n+21>, result boxes right after them.
Tab bankTab(const char *caption, int button, const char *word, const char *stampSection, int label, int n)
{
    struct Offsets
    {
        const char *key;
        int sell, buy;
    };
    static constexpr Offsets offsets[] = {
        {"EURO", 20, 21}, {"USD", 0, 10}, {"SAR", 1, 11}, {"GBP", 2, 12}, {"JPY", 3, 13}, {"CHF", 4, 14},
        {"CAD", 5, 15},   {"NOK", 6, 16}, {"AUD", 7, 17}, {"DKK", 8, 18}, {"SEK", 9, 19},
    };
    Tab tab{QString::fromUtf8(caption), QStringLiteral("bsSkinSpeedButton%1").arg(button), QString::fromUtf8(word),
            QString::fromUtf8(stampSection), QStringLiteral("bsSkinStdLabel%1").arg(label), {}, {}};
    for (const Offsets &o : offsets)
        tab.figures.append({QLatin1String(o.key), edit(n + o.buy), edit(n + o.sell)});
    for (int i = 0; i < 12; ++i)
        tab.results.append(edit(n + 22 + i));
    return tab;
}

QList<Tab> makeTabs()
{
    QList<Tab> tabs;
    Tab tcmb{QStringLiteral("TCMB"), QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("Merkez Bankası"),
             QStringLiteral("Son Güncelleme"), QStringLiteral("bsSkinStdLabel12"), {}, {}};
    const char *prefixes[][2] = {{"EURO", "tl"}, {"USD", "us"}, {"SAR", "sa"}, {"GBP", "gb"},
                                 {"JPY", "jp"},  {"CHF", "ch"}, {"CAD", "ca"}, {"NOK", "no"},
                                 {"AUD", "au"},  {"DKK", "dk"}, {"SEK", "se"}};
    for (const auto &p : prefixes) {
        const QString prefix = QLatin1String(p[1]);
        tcmb.figures.append({QLatin1String(p[0]), prefix + u'4', prefix + u'5'});
    }
    for (const char *box : {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"})
        tcmb.results.append(QLatin1String(box));
    tabs.append(tcmb);

    tabs.append(bankTab("Serbest Piyasa", 16, "Serbest Piyasa", "SerbestPiyasa Son Güncelleme", 108, 246));
    tabs.append(bankTab("ŞekerBank", 14, "ŞekerBank", "ŞekerBank Son Güncelleme", 96, 211));
    tabs.append(bankTab("AkBank", 2, "AkBank", "AkBank Son Güncelleme", 175, 1));
    tabs.append(bankTab("İşBankası", 4, "İşBank", "İşBank Son Güncelleme", 24, 36));
    tabs.append(bankTab("Garanti", 6, "Garanti", "Garanti Son Güncelleme", 36, 71));
    tabs.append(bankTab("YapıKredi", 8, "YapıKredi", "YapıKredi Son Güncelleme", 48, 106));
    tabs.append(bankTab("Ziraat", 18, "Ziraat", "Ziraat Son Güncelleme", 60, 281));
    tabs.append(bankTab("TEB", 10, "Teb", "Teb Son Güncelleme", 72, 141));
    tabs.append(bankTab("HalkBank", 20, "HalkBank", "HalkBank Son Güncelleme", 120, 316));
    tabs.append(bankTab("VakıfBank", 12, "VakıfBank", "VakıfBank Son Güncelleme", 84, 176));
    tabs.append(bankTab("FinansBank", 22, "FinansBank", "FinansBank Son Güncelleme", 132, 351));

    Tab gold{QStringLiteral("Altın"), QStringLiteral("bsSkinSpeedButton24"), QStringLiteral("Altın"),
             QStringLiteral("Altın Son Güncelleme"), QStringLiteral("bsSkinStdLabel144"), {}, {}};
    const struct
    {
        const char *kind;
        int buy, sell;
    } kinds[] = {{"Ata Cumhuriyet", 407, 406}, {"Çeyrek Altın", 396, 386}, {"Gremse Altın", 397, 387},
                 {"Gram Altın (Has)", 398, 388}, {"Hamit Altın", 399, 389}, {"Reşat Altın", 400, 390},
                 {"Tam Altın", 401, 391}, {"Yarım Altın", 402, 392}, {"14 Ayar Altın", 403, 393},
                 {"18 Ayar Altın", 404, 394}, {"22 Ayar Bilezik", 405, 395}};
    for (const auto &k : kinds)
        gold.figures.append({QString::fromUtf8(k.kind), edit(k.buy), edit(k.sell)});
    tabs.append(gold);
    return tabs;
}

// `value` with at most (or, keepZeros, exactly) `decimals` decimals, halves away
// from zero. Rounded in decimal from a 12-decimal text, which has shed the binary
// noise of values such as 0.28125 or 1.40625 that a stored figure can hold.
QString decimalText(long double value, int decimals, bool keepZeros, QString groupSeparator = {})
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.12Lf", std::fabs(value));
    const QByteArray text(buffer);
    const qsizetype point = text.indexOf('.');
    QByteArray digits = text.left(point) + text.mid(point + 1, decimals);
    if (text.at(point + 1 + decimals) >= '5') {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i < 0)
            digits.prepend('1');
        else
            ++digits[i];
    }
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c == '0'; });
    QString integer = QString::fromLatin1(digits.left(digits.size() - decimals));
    QString fraction = QString::fromLatin1(digits.right(decimals));
    for (qsizetype at = integer.size() - 3; !groupSeparator.isEmpty() && at > 0; at -= 3)
        integer.insert(at, groupSeparator);
    if (!keepZeros) {
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
    }
    QString out = value < 0 && !zero ? QStringLiteral("-") : QString();
    out += integer;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out;
}

// The figure of a box's text "<figure>  TL". A figure cut shorter than its field
// (a gold price without decimals) keeps the blank behind it on screen, while the
// store hands its values back without trailing blanks; that blank is dropped here.
// Null when the text does not end in the suffix.
QString shownFigure(const QString &text)
{
    if (!text.endsWith(Tl))
        return {};
    QString figure = text.chopped(Tl.size());
    while (figure.endsWith(u' '))
        figure.chop(1);
    return figure;
}

// The last weekday up to today: the day the sample bulletin exists for.
QDate lastWeekday(QDate day)
{
    while (day.dayOfWeek() > 5)
        day = day.addDays(-1);
    return day;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateOfEveryTab();
    void storeHoldsEverySource();
    void boxesShowTheStoredFigures();
    void calculatorsUseTheNewRates();
    void fuelListIsFilled();
    void secondStartRestoresTheFigures();
    void cleanupTestCase();

private:
    // Every calculator shows, for amount 1 in lira, 1 ÷ the stored buy rate.
    void verifyCalculators(const TFormMain &form);

    QTemporaryDir m_tmp;
    std::unique_ptr<ServerThread> m_server;
    QList<Tab> m_tabs = makeTabs();
    QStringList m_boxes;
    QStringList m_opened;
    WindowEnvironment m_environment;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<TForm1> m_form1;
    QDate m_bulletinDate;
    QDate m_firstDay, m_lastDay; // the days the update ran on
};

void TestEndToEnd::initTestCase()
{
    // Before anything asks for the temporary folder: the store starts empty.
    QVERIFY(m_tmp.isValid());
    QVERIFY(TempFolderPath(m_tmp.path()).startsWith(m_tmp.path()));
    QVERIFY(!QFile::exists(RateStore(RateStore::PathIn(m_tmp.path())).filePath()));

    m_server = std::make_unique<ServerThread>();
    QVERIFY(m_server->port() != 0);
    m_environment = WindowEnvironment(Environment::AllAt(m_server->hostPort()));
    m_environment.temporaryFolder = m_tmp.path();
    m_environment.showMessage = [this](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon) {
        m_boxes.append(caption + QStringLiteral(": ") + text);
    };
    m_environment.openUrl = [this](const QUrl &url) { m_opened.append(url.toString()); };
    m_environment.beep = [] {};
}

void TestEndToEnd::cleanupTestCase()
{
    m_form.reset();
    m_form1.reset();
    m_server.reset();
}

void TestEndToEnd::updateOfEveryTab()
{
    m_form = std::make_unique<TFormMain>(m_environment);
    m_form1 = std::make_unique<TForm1>(m_environment);
    InstallMenuActions(*m_form, *m_form1);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // No bulletin is published on a weekend.
    auto *date = m_form->control<QDateEdit>("tarih");
    m_bulletinDate = lastWeekday(date->date());
    date->setDate(m_bulletinDate);

    QList<QAbstractButton *> buttons;
    for (const Tab &tab : std::as_const(m_tabs))
        buttons.append(m_form->control<QAbstractButton>(tab.button));
    auto *busy = m_form->control<QWidget>("bsSkinPanel43");

    m_firstDay = QDate::currentDate();
    for (QAbstractButton *button : std::as_const(buttons))
        button->click();
    for (QAbstractButton *button : std::as_const(buttons))
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(busy->isVisible());

    // A limit for a stuck run, not a measure of speed.
    const auto finished = [&] {
        if (busy->isVisible())
            return false;
        for (QAbstractButton *button : std::as_const(buttons)) {
            if (!button->isEnabled())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finished(), 60'000);
    m_lastDay = QDate::currentDate();

    // Each run asked for each page it reads once: a page borrowed by other banks
    // is asked for once by each of them, the bulletin once as XML.
    QHash<QByteArray, int> asked;
    for (const QByteArray &path : m_server->requestedPaths())
        ++asked[path];
    QHash<QByteArray, int> expected;
    QCOMPARE(m_tabs.size(), Sources::Count);
    for (int source = 0; source < Sources::Count; ++source)
        for (const QString &path : PagesOf(source, m_bulletinDate))
            ++expected[path.toLatin1()];
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(asked.value(it.key()), it.value());
    QCOMPARE(asked.value(BulletinPath(m_bulletinDate).toLatin1()), 1);
    QCOMPARE(asked.value("/banka/garanti"), 3); // Garanti, AkBank's riyal, TEB's yen and franc

    // The fuel tab downloads inside the click.
    m_form->control<QAbstractButton>("bsSkinSpeedButton25")->click();
    m_lastDay = QDate::currentDate();

    QCOMPARE(m_boxes, QStringList());
    QCOMPARE(m_opened, QStringList());
}

void TestEndToEnd::storeHoldsEverySource()
{
    QVERIFY(m_form);
    const RateStore store = RateStore(RateStore::PathIn(m_tmp.path()));
    QVERIFY(QFile::exists(store.filePath()));
    for (const Tab &tab : std::as_const(m_tabs)) {
        for (const Figure &figure : tab.figures) {
            for (const QString &section : {tab.buySection(), tab.sellSection()}) {
                const QString value = store.ReadString(section, figure.key);
                QVERIFY2(ParseNumber(value, u'.'),
                         qPrintable(section + u'/' + figure.key + QStringLiteral(" = \"") + value + u'"'));
                QVERIFY2(ParseNumber(value, u'.').value() > 0, qPrintable(section + u'/' + figure.key));
            }
        }

        const QString stampDate = store.ReadString(tab.stampSection, QStringLiteral("Tarih"));
        const QString stampTime = store.ReadString(tab.stampSection, QStringLiteral("Saat"));
        QVERIFY2(!stampTime.isEmpty(), qPrintable(tab.stampSection));
        if (tab.caption == QLatin1String("TCMB")) {
            // The central bank's stamp carries the bulletin's date, not today's.
            QCOMPARE(stampDate, ShortDateText(m_bulletinDate));
        } else {
            QVERIFY2(stampDate == ShortDateText(m_firstDay) || stampDate == ShortDateText(m_lastDay),
                     qPrintable(tab.stampSection + QStringLiteral(": ") + stampDate));
        }
    }
}

void TestEndToEnd::boxesShowTheStoredFigures()
{
    QVERIFY(m_form);
    const RateStore store = RateStore(RateStore::PathIn(m_tmp.path()));
    for (const Tab &tab : std::as_const(m_tabs)) {
        for (const Figure &figure : tab.figures) {
            const QString buy = store.ReadString(tab.buySection(), figure.key);
            const QString sell = store.ReadString(tab.sellSection(), figure.key);
            auto *buyBox = m_form->control<TImageEdit>(figure.buyBox);
            auto *sellBox = m_form->control<TImageEdit>(figure.sellBox);
            QCOMPARE(shownFigure(buyBox->text()), buy);
            QCOMPARE(shownFigure(sellBox->text()), sell);
            // Nothing was stored before: no figure has risen or fallen from anything.
            QVERIFY2(buyBox->rightImage() == -1 && sellBox->rightImage() == -1,
                     qPrintable(tab.caption + u'/' + figure.key));
        }
        // The label's stamp is taken when the run starts, the store's when it writes.
        const QString label = m_form->control<QLabel>(tab.stampLabel)->text();
        const auto stampedOn = [&](QDate day) {
            return label.startsWith(StampPrefix + ShortDateText(day) + QStringLiteral(" Saat : "));
        };
        const bool stamped = tab.caption == QLatin1String("TCMB") ? stampedOn(m_bulletinDate)
                                                                    : stampedOn(m_firstDay) || stampedOn(m_lastDay);
        QVERIFY2(stamped, qPrintable(tab.caption + QStringLiteral(": ") + label));
    }
}

void TestEndToEnd::calculatorsUseTheNewRates()
{
    QVERIFY(m_form);
    verifyCalculators(*m_form);
}

void TestEndToEnd::fuelListIsFilled()
{
    QVERIFY(m_form);
    auto *list = m_form->control<QTreeWidget>("lv");
    const int city = m_form->control<QComboBox>("bsSkinComboBox1")->currentIndex();
    QCOMPARE(city, 40);

    QList<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append({list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)});

    // The city's feed of the day the click ran on.
    const auto expected = [&](QDate day) {
        QList<QStringList> feed;
        for (int kind = 0; kind < int(std::size(SampleFigures::FuelKinds)); ++kind) {
            const QString price = QString::number(SampleFigures::fuel(kind, city, day), 'f', 2).replace(u'.', u',');
            feed.append({QString::fromUtf8(SampleFigures::FuelKinds[kind].title), price + QStringLiteral(" TL")});
        }
        std::sort(feed.begin(), feed.end(), [](const QStringList &a, const QStringList &b) {
            return QString::localeAwareCompare(a[0], b[0]) < 0;
        });
        return feed;
    };
    QVERIFY2(rows == expected(m_lastDay) || rows == expected(m_firstDay),
             qPrintable(QStringLiteral("%1 rows, first \"%2\"")
                            .arg(rows.size())
                            .arg(rows.isEmpty() ? QString() : rows.first().join(QStringLiteral(" | ")))));
    // The feed copy lives only for the update.
    QVERIFY(!QFile::exists(TempFolderPath(m_tmp.path()) + QStringLiteral("temp.serbest.xml")));
}

void TestEndToEnd::secondStartRestoresTheFigures()
{
    QVERIFY(m_form);
    // The first run of the program ends before the second starts.
    m_form->close();
    m_form.reset();
    m_form1.reset();

    const RateStore store = RateStore(RateStore::PathIn(m_tmp.path()));
    TFormMain second(m_environment);
    TForm1 second1(m_environment);
    InstallMenuActions(second, second1);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));

    for (const Tab &tab : std::as_const(m_tabs)) {
        for (const Figure &figure : tab.figures) {
            for (const auto &[section, box] : {std::pair{tab.buySection(), figure.buyBox},
                                               std::pair{tab.sellSection(), figure.sellBox}}) {
                const double stored = store.ReadFloat(section, figure.key, -1);
                QVERIFY2(stored > 0, qPrintable(section + u'/' + figure.key));
                auto *edit = second.control<TImageEdit>(box);
                // The same text as right after the update: every digit stored.
                QCOMPARE(edit->text(), store.ReadString(section, figure.key) + Tl);
                QCOMPARE(edit->rightImage(), -1);
            }
        }
        const QString expected = StampPrefix + store.ReadString(tab.stampSection, QStringLiteral("Tarih"))
                                 + QStringLiteral(" Saat : ") + store.ReadString(tab.stampSection, QStringLiteral("Saat"));
        QCOMPARE(second.control<QLabel>(tab.stampLabel)->text(), expected);
    }
    verifyCalculators(second);
    QCOMPARE(m_boxes, QStringList());
    QCOMPARE(m_opened, QStringList());
}

void TestEndToEnd::verifyCalculators(const TFormMain &form)
{
    const RateStore store = RateStore(RateStore::PathIn(m_tmp.path()));
    const QString group = QLocale().groupSeparator();
    for (const Tab &tab : std::as_const(m_tabs)) {
        if (tab.results.isEmpty())
            continue;
        QCOMPARE(form.control<TImageEdit>(tab.results[0])->text(), QStringLiteral("1  TLR"));
        QVERIFY2(!form.control<TImageEdit>(tab.results[0])->isEnabled(), qPrintable(tab.caption));
        for (int i = 1; i < 12; ++i) {
            const double rate = store.ReadFloat(tab.buySection(), CalcKeys[i - 1], -1);
            QVERIFY2(rate > 0, qPrintable(tab.buySection() + u'/' + CalcKeys[i - 1]));
            auto *box = form.control<TImageEdit>(tab.results[i]);
            QCOMPARE(box->text(), decimalText(1.0L / rate, 4, false, group) + CalcSuffixes[i]);
            QVERIFY(box->isEnabled());
        }
    }
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
