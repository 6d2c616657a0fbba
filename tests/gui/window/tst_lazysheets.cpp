// Sheets built when first shown: a sheet built late shows what it would have shown
// built at start, and works the same.
#include "core/adv/AdvFeedReader.h"
#include "core/util/TempFolder.h"
#include "core/util/Win1254.h"
#include "core/update/Worker.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/WindowEnvironment.h"
#include "gui/desktop/MessageBox.h"
#include "gui/window/Widgets.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The same figures for the central bank and AkBank, some gold, three stamps.
QString currencyBlock(const char16_t *word, const char16_t *stampSection)
{
    return QStringLiteral("[%1 Alış]\r\nEURO=40\r\nUSD=32\r\nSAR=8\r\nGBP=50\r\nJPY=0.2\r\nCHF=36\r\nCAD=25\r\n"
                          "NOK=3.2\r\nAUD=20\r\nDKK=5\r\nSEK=3.125\r\n"
                          "[%1 Satış]\r\nEURO=41.12345\r\nUSD=33.5\r\nSAR=8.25\r\nGBP=51\r\nJPY=0.21\r\nCHF=37\r\n"
                          "CAD=26\r\nNOK=3.3\r\nAUD=21\r\nDKK=5.1\r\nSEK=3.2\r\n"
                          "[%2]\r\nTarih=13.03.2026\r\nSaat=14:05:09\r\n")
        .arg(QString::fromUtf16(word), QString::fromUtf16(stampSection));
}

QByteArray storeFile()
{
    return ToWin1254(currencyBlock(u"Merkez Bankası", u"Son Güncelleme") + currencyBlock(u"AkBank", u"AkBank Son Güncelleme")
                     + QStringLiteral("[Altın Alış]\r\nÇeyrek Altın=1650.5\r\n[Altın Satış]\r\nÇeyrek Altın=1700.25\r\n"
                                      "[Altın Son Güncelleme]\r\nTarih=12.03.2026\r\nSaat=09:00:00\r\n"));
}

// Shown as stored, every digit.
const char *const SellTexts[11] = {"41.12345  TL", "33.5  TL", "8.25  TL", "51  TL", "0.21  TL", "37  TL",
                                   "26  TL", "3.3  TL", "21  TL", "5.1  TL", "3.2  TL"};
const char *const BuyTexts[11] = {"40  TL", "32  TL", "8  TL", "50  TL", "0.2  TL", "36  TL",
                                  "25  TL", "3.2  TL", "20  TL", "5  TL", "3.125  TL"};
// One lira in every currency at the buy rates above, four decimals.
const char *const ResultTexts[12] = {"1  TLR", "0.025  EUR", "0.0313  USD", "0.125  SAR", "0.02  GBP", "5  JPY",
                                     "0.0278  CHF", "0.04  CAD", "0.3125  NOK", "0.05  AUD", "0.2  DKK", "0.32  SEK"};

// The names of one currency sheet, written out here apart from the window's tables.
struct SheetNames
{
    int page;
    QStringList sell, buy, results;
    QString stamp, currencyGroup, decimalsGroup;
};

QString n(const char *prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

SheetNames centralBank()
{
    SheetNames s{0, {}, {}, {}, QStringLiteral("bsSkinStdLabel12"), QStringLiteral("RGCurrency"), QStringLiteral("RGDecimals")};
    for (const char *key : {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"}) {
        s.sell << QLatin1String(key) + QLatin1Char('5');
        s.buy << QLatin1String(key) + QLatin1Char('4');
    }
    for (const char *key : {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"})
        s.results << QLatin1String(key);
    return s;
}

// A bank sheet numbered from its first edit.
SheetNames bank(int page, int base, int stamp, int currencyGroup, int decimalsGroup)
{
    SheetNames s{page, {}, {}, {}, n("bsSkinStdLabel", stamp), n("bsSkinRadioGroup", currencyGroup),
                 n("bsSkinRadioGroup", decimalsGroup)};
    s.sell << n("bsSkinEdit", base + 20);
    s.buy << n("bsSkinEdit", base + 21);
    for (int r = 1; r < 11; ++r) {
        s.sell << n("bsSkinEdit", base + r - 1);
        s.buy << n("bsSkinEdit", base + 10 + r - 1);
    }
    for (int i = 0; i < 12; ++i)
        s.results << n("bsSkinEdit", base + 22 + i);
    return s;
}

} // namespace

Q_DECLARE_METATYPE(SheetNames)

class TestLazySheets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    QString m_deadHost;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    int m_messages = 0;

    // Every outside server a closed port; message boxes counted, never shown.
    WindowEnvironment environment(const QString &host)
    {
        WindowEnvironment e(Environment::AllAt(host));
        e.temporaryFolder = m_temp.path();
        e.showMessage = [this](QWidget *, const QString &, const QString &, QMessageBox::Icon) { ++m_messages; };
        return e;
    }

    TPageControl *pages() const { return m_form->control<TPageControl>("bsSkinPageControl1"); }
    // Only what is built: no look-up that would build a sheet.
    template<class T = QWidget>
    T *built(const QString &name) const
    {
        return m_form->findChild<T *>(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_deadHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    }

    void init()
    {
        QFile store(TempFolderPath(m_temp.path()) + QStringLiteral("Kurlar.INI"));
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(store.write(storeFile()) > 0);
        store.close();
        m_messages = 0;
        m_form = std::make_unique<TFormMain>(environment(m_deadHost));
    }

    void cleanup()
    {
        m_form.reset();
        m_server.reset();
    }

    void onlyTheFirstSheetAtStart()
    {
        QCOMPARE(pages()->count(), 14);
        QVERIFY(m_form->isSheetBuilt(0));
        QVERIFY(built("EdInput"));
        for (int page = 1; page < 14; ++page) {
            QVERIFY2(!m_form->isSheetBuilt(page), qPrintable(QString::number(page)));
            QVERIFY(pages()->sheet(page)->children().isEmpty());
            QVERIFY(!pages()->tabButton(page)->text().isEmpty());
        }
        QVERIFY(!built("bsSkinEdit21"));
        QVERIFY(!built("lv"));
    }

    // The central bank's sheet is built at start, AkBank's when its tab is shown:
    // both show the same figures, stamps, choices and results.
    void shownSheetAsRestored_data()
    {
        QTest::addColumn<SheetNames>("names");
        QTest::newRow("TCMB, built at start") << centralBank();
        QTest::newRow("AkBank, built when shown") << bank(3, 1, 175, 1, 2);
    }

    void shownSheetAsRestored()
    {
        QFETCH(SheetNames, names);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTest::mouseClick(pages()->tabButton(names.page), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), names.page);
        QVERIFY(m_form->isSheetBuilt(names.page));

        for (int r = 0; r < 11; ++r) {
            auto *sell = built<TImageEdit>(names.sell[r]);
            auto *buy = built<TImageEdit>(names.buy[r]);
            QVERIFY2(sell && buy, qPrintable(names.sell[r]));
            QVERIFY(sell->isVisible());
            QCOMPARE(sell->text(), QString::fromUtf8(SellTexts[r]));
            QCOMPARE(buy->text(), QString::fromUtf8(BuyTexts[r]));
            QCOMPARE(sell->rightImage(), -1);
            QCOMPARE(buy->rightImage(), -1);
        }
        QCOMPARE(built<QLabel>(names.stamp)->text(), QStringLiteral("Son Güncelleme Tarihi : 13.03.2026 Saat : 14:05:09"));
        QCOMPARE(built<TRadioGroup>(names.currencyGroup)->itemIndex(), 0);
        QCOMPARE(built<TRadioGroup>(names.decimalsGroup)->itemIndex(), 3);
        for (int i = 0; i < 12; ++i) {
            auto *result = built<TImageEdit>(names.results[i]);
            QCOMPARE(result->text(), QString::fromUtf8(ResultTexts[i]));
            QCOMPARE(result->isEnabled(), i != 0);
        }

        // The calculator is bound: another currency chosen by a click.
        QTest::mouseClick(built<TRadioGroup>(names.currencyGroup)->button(1), Qt::LeftButton);
        QCOMPARE(built<TImageEdit>(names.results[0])->text(), QStringLiteral("40  TLR"));
        QVERIFY(!built<TImageEdit>(names.results[1])->isEnabled());
        QCOMPARE(m_messages, 0);
    }

    // Asking for a control builds its sheet, and only that one; the page shown stays.
    void controlBuildsItsSheet()
    {
        QVERIFY(!built("bsSkinEdit396"));
        auto *quarterBuy = m_form->control<TImageEdit>("bsSkinEdit396");
        QVERIFY(m_form->isSheetBuilt(12));
        QCOMPARE(built<TImageEdit>("bsSkinEdit396"), quarterBuy);
        QCOMPARE(quarterBuy->text(), QStringLiteral("1650.5  TL"));
        QCOMPARE(built<TImageEdit>("bsSkinEdit386")->text(), QStringLiteral("1700.25  TL"));
        QCOMPARE(built<TImageEdit>("bsSkinEdit398")->text(), QStringLiteral("2.4250  TL")); // gram default
        QCOMPARE(built<TImageEdit>("bsSkinEdit388")->text(), QStringLiteral("0.0000  TL"));
        QCOMPARE(built<QLabel>("bsSkinStdLabel144")->text(), QStringLiteral("Son Güncelleme Tarihi : 12.03.2026 Saat : 09:00:00"));
        QCOMPARE(pages()->currentIndex(), 0);
        for (int page = 1; page < 12; ++page)
            QVERIFY(!m_form->isSheetBuilt(page));

        // The sheet itself counts as one of its controls.
        QVERIFY(m_form->control("bsSkinTabSheet14")->findChild<QWidget *>(QStringLiteral("lv")));
        QVERIFY(m_form->isSheetBuilt(13));
        // The fuel sheet's binding came with it.
        QVERIFY(m_form->findChild<QObject *>(QStringLiteral("FuelTab")));

        // A name no table knows is looked for on every sheet before it counts as missing.
        QVERIFY(!m_form->findControl(QStringLiteral("noSuchControl")));
        for (int page = 0; page < 14; ++page)
            QVERIFY(m_form->isSheetBuilt(page));
    }

    // A run of a source whose sheet is not built changes only the figures kept for
    // it; the sheet shows them, the trend pictures and the new results when built.
    void runOfUnbuiltSheet()
    {
        m_server = std::make_unique<TestHttpServer>();
        // The pages of this case come from the loopback server, the feed still not.
        WindowEnvironment served = environment(m_deadHost);
        served.rateHost = served.tcmbHost = served.goldHost = m_server->hostPort();
        m_form = std::make_unique<TFormMain>(served);
        SamplePages::Quotes quotes;
        const char *const keys[11] = {"EURO", "USD", "SAR", "GBP", "JPY", "CHF", "CAD", "NOK", "AUD", "DKK", "SEK"};
        // As the page quotes them, six characters each; shown as quoted.
        const char *const buys[11] = {"40.000", "32.000", "8.0000", "50.000", "0.2000", "36.000",
                                      "25.000", "3.2000", "20.000", "5.0000", "3.1250"};
        const char *const sells[11] = {"41.100", "33.500", "8.2500", "51.000", "0.2100", "37.000",
                                       "26.000", "3.3000", "21.000", "5.1000", "3.2000"};
        for (int r = 0; r < 11; ++r)
            quotes.insert(QLatin1String(keys[r]), {QByteArray(buys[r]), QByteArray(sells[r])});
        m_server->setPage("/banka", SamplePages::BankPage(quotes));

        QVERIFY(!m_form->isSheetBuilt(1));
        auto *worker = m_form->findChild<TBMDThread *>(QStringLiteral("BMDThread1")); // Serbest Piyasa
        QVERIFY(worker);
        QWidget *busy = m_form->control("bsSkinPanel43");
        worker->start();
        QVERIFY(!busy->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 20000);
        QVERIFY(!m_form->isSheetBuilt(1));

        pages()->setCurrentIndex(1);
        const SheetNames names = bank(1, 246, 108, 15, 16);
        for (int r = 0; r < 11; ++r) {
            QCOMPARE(built<TImageEdit>(names.buy[r])->text(), QLatin1String(buys[r]) + QStringLiteral("  TL"));
            QCOMPARE(built<TImageEdit>(names.sell[r])->text(), QLatin1String(sells[r]) + QStringLiteral("  TL"));
            QCOMPARE(built<TImageEdit>(names.buy[r])->rightImage(), -1); // nothing stored to compare with
            QCOMPARE(built<TImageEdit>(names.sell[r])->rightImage(), -1);
        }
        const QString stamp = built<QLabel>(names.stamp)->text();
        QVERIFY2(stamp.startsWith(QStringLiteral("Son Güncelleme Tarihi : ")) && stamp.length() > 33, qPrintable(stamp));
        QCOMPARE(built<TRadioGroup>(names.decimalsGroup)->itemIndex(), 3);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(built<TImageEdit>(names.results[i])->text(), QString::fromUtf8(ResultTexts[i]));
        QVERIFY(built<QAbstractButton>(QStringLiteral("bsSkinSpeedButton16"))->isEnabled());
        QCOMPARE(m_messages, 0);
    }

    // Reached by keyboard alone: the tab switched by Space, its controls named and
    // in order after the tab button, Enter pressing its update button.
    void keyboardOnLazySheet()
    {
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QToolButton *tab = pages()->tabButton(5); // Garanti
        tab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab, Qt::Key_Space);
        QCOMPARE(pages()->currentIndex(), 5);

        QStringList expected{QStringLiteral("bsSkinSpeedButton6"), QStringLiteral("bsSkinEdit91"),
                             QStringLiteral("bsSkinEdit92"), QStringLiteral("bsSkinEdit71")};
        for (const QString &name : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        const auto spoken = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        QCOMPARE(spoken(built(QStringLiteral("bsSkinSpeedButton6"))), QStringLiteral("Güncelle — Garanti"));
        QCOMPARE(spoken(built(QStringLiteral("bsSkinEdit91"))), QStringLiteral("Garanti Euro satış"));
        QCOMPARE(spoken(built(QStringLiteral("bsSkinEdit71"))), QStringLiteral("Garanti ABD Doları satış"));

        auto *update = built<QAbstractButton>(QStringLiteral("bsSkinSpeedButton6"));
        update->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(update, &QAbstractButton::clicked);
        QTest::keyClick(update, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
        // The run fails at once against the closed port and gives the button back.
        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);
    }
};

QTEST_MAIN(TestLazySheets)
#include "tst_lazysheets.moc"
