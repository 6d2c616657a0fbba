// A sheet's view and its source's model: what the model holds is what the sheet
// shows, whether it was built before or after the change, and what the user
// chooses on the sheet goes back to the model.
#include "common/TestHttpServer.h"
#include "common/SamplePages.h"
#include "gui/model/SourceModel.h"
#include "gui/window/ControlTables.h"
#include "gui/window/FormMain.h"
#include "gui/window/ImageList.h"
#include "gui/window/Widgets.h"
#include "core/update/ReaderSteps.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSheetView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QStringList m_boxes;

    // The store in this test's folder, every host this test's server, the clock pinned.
    WindowEnvironment environment()
    {
        WindowEnvironment e(Environment::AllAt(m_server->hostPort()));
        e.temporaryFolder = m_temp.path();
        e.clock = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)); };
        e.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) { m_boxes << text; };
        return e;
    }

    static SourceModel::Grid grid(const QString &buy, const QString &sell, Trend trend)
    {
        SourceModel::Grid rows;
        for (SourceModel::Row &row : rows)
            row = {buy, sell, trend};
        return rows;
    }

private slots:
    void init()
    {
        QVERIFY(m_temp.isValid());
        m_server = std::make_unique<TestHttpServer>();
        m_boxes.clear();
        m_form = std::make_unique<TFormMain>(environment());
    }

    void cleanup()
    {
        m_form.reset();
        m_server.reset();
    }

    // Written before the sheet is built or after: the same boxes, pictures and lines.
    void modelShownOnItsSheet_data()
    {
        QTest::addColumn<bool>("buildFirst");
        QTest::newRow("sheet built before") << true;
        QTest::newRow("sheet built after") << false;
    }
    void modelShownOnItsSheet()
    {
        QFETCH(bool, buildFirst);
        const int akbank = 3;
        const SourceControls &names = ControlsOf(akbank);
        QVERIFY(!m_form->isSheetBuilt(akbank));
        if (buildFirst)
            m_form->buildSheet(akbank);
        SourceModel &model = m_form->models().at(akbank);
        model.setRows(grid(QStringLiteral("1.25  TL"), QStringLiteral("1.5  TL"), Trend::Fell));
        model.setStamp(QStringLiteral("Son Güncelleme Tarihi : 02.01.2030 Saat : 03:04:05"));
        model.setFailure(QStringLiteral("Son güncelleme başarısız (03:04:05): bağlantı kurulamadı."));
        model.setBusy(true);

        for (int r = 0; r < RateRows; ++r) {
            auto *buy = m_form->control<TImageEdit>(names.buyBoxes[std::size_t(r)]);
            auto *sell = m_form->control<TImageEdit>(names.sellBoxes[std::size_t(r)]);
            QCOMPARE(buy->text(), QStringLiteral("1.25  TL"));
            QCOMPARE(sell->text(), QStringLiteral("1.5  TL"));
            QCOMPARE(buy->rightImage(), ImageList::Fell);
            QCOMPARE(sell->rightImage(), ImageList::Fell);
        }
        QCOMPARE(m_form->control<QLabel>(names.stampLabel)->text(), model.stamp());
        QCOMPARE(m_form->control<QLabel>(FailureLineName(akbank))->text(), model.failure());
        auto *update = m_form->control<QAbstractButton>(names.updateButton);
        QVERIFY(!update->isEnabled());
        model.setBusy(false);
        QVERIFY(update->isEnabled());
    }

    // The amount typed and the item clicked are the model's; the results come back
    // to the boxes, the base currency's greyed; a wrong amount is said, not shown.
    void choicesGoToTheModel()
    {
        const CurrencyTabControls &tab = CurrencyTabTable()[3];
        SourceModel &model = m_form->models().at(3);
        auto *amount = m_form->control<QLineEdit>(tab.amountEdit);
        amount->setText(QStringLiteral("2"));
        QCOMPARE(model.amount(), QStringLiteral("2"));
        auto *currency = m_form->control<TRadioGroup>(tab.currencyGroup);
        currency->button(2)->click(); // ABD Doları
        QCOMPARE(model.base(), 2);
        QVERIFY(model.calculated());
        for (int i = 0; i < CalcCurrencyCount; ++i) {
            auto *result = m_form->control<TImageEdit>(tab.resultBoxes[std::size_t(i)]);
            QCOMPARE(result->text(), model.results()[std::size_t(i)]);
            QCOMPARE(result->isEnabled(), i != 2);
        }
        const SourceModel::Results before = model.results();
        amount->setText(QStringLiteral("x"));
        m_form->control<QAbstractButton>(tab.calcButton)->click();
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Yanlış Değer!")});
        QCOMPARE(model.results(), before);
    }

    // A run's stamp is of the window's clock, on the sheet and in the store.
    void runStampedByTheClock()
    {
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        SourceModel &gold = m_form->models().at(GoldSheet);
        QSignalSpy stored(m_form.get(), &TFormMain::ratesStored);
        gold.askUpdate();
        QTRY_COMPARE(stored.size(), 1);
        QCOMPARE(stored.first().first().toInt(), GoldSheet);
        QCOMPARE(gold.stamp(), ReaderSteps::StampText(QDate(2030, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(m_form->control<QLabel>(ControlsOf(GoldSheet).stampLabel)->text(), gold.stamp());
        const RateStore store(m_form->environment().storePath());
        QCOMPARE(store.ReadString(u"Altın Son Güncelleme", u"Tarih"), ShortDateText(QDate(2030, 1, 2)));
        QCOMPARE(store.ReadString(u"Altın Son Güncelleme", u"Saat"), LongTimeText(QTime(3, 4, 5)));
    }
};

QTEST_MAIN(TestSheetView)
#include "tst_sheetview.moc"
