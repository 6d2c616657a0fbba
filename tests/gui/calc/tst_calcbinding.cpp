// The twelve calculators in the main window: figures, triggers, warning, greyed box.
#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"
#include "gui/calc/CalcBinding.h"
#include "core/calc/CrossRates.h"
#include "core/util/DecimalSeparator.h"
#include "core/store/RateStore.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

struct Box
{
    QString caption, text, icon;
};

QStringList setA()
{
    return {"1", "0.4936", "0.6707", "2.4814", "0.431", "62.1118", "0.7082", "0.6711", "3.9293", "0.7184", "3.6576",
            "4.7847"};
}

QStringList setB()
{
    return {"1", "0.4728", "0.6693", "2.4814", "0.4124", "59.8802", "0.6959", "4.5851", "20.2429", "0.738", "3.5186",
            "3.5186"};
}

const char *const Suffixes[12] = {"  TLR", "  EUR", "  USD", "  SAR", "  GBP", "  JPY",
                                  "  CHF", "  CAD", "  NOK", "  AUD", "  DKK", "  SEK"};

} // namespace

class TestCalcBinding : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTabAtStart_data();
    void everyTabAtStart();
    void decimalsClick();
    void baseClick_data();
    void baseClick();
    void triggersRunOnlyTheirTab_data();
    void triggersRunOnlyTheirTab();
    void badAmountWarnsAndChangesNothing_data();
    void badAmountWarnsAndChangesNothing();
    void typingAloneDoesNotRecompute();
    void pastedLettersAreCaughtByTheRun();
    void ratesReadAfreshEveryRun();
    void storedZeroRate();
    void unsafeTemporaryFolderUsesDefaults();

private:
    template<class T>
    T *c(const QString &name) const { return m_form->control<T>(name); }
    const CurrencyTabControls &tab(int i) const { return CurrencyTabTable()[std::size_t(i)]; }
    QStringList results(int calcTab) const;
    QList<bool> enabled(int calcTab) const;
    RateStore store() const { return RateStore(RateStore::PathIn(m_tmp->path())); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Boxes are recorded, not shown.
    WindowEnvironment environment()
    {
        WindowEnvironment e;
        e.temporaryFolder = m_tmp->path();
        e.showMessage = [this](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon icon) {
            m_boxes.append({caption, text, icon == QMessageBox::Warning ? QStringLiteral("warning") : QStringLiteral("other")});
        };
        return e;
    }

    std::unique_ptr<TFormMain> m_form;
    QList<Box> m_boxes;
};

// The default locale is set back to C before the form is built, because baseClick changes it for
// its own run.
void TestCalcBinding::init()
{
    QLocale::setDefault(QLocale::c());
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_boxes.clear();
    m_form = std::make_unique<TFormMain>(environment());
}

void TestCalcBinding::cleanup()
{
    // The form is destroyed before the folder it was given.
    m_form.reset();
    m_tmp.reset();
    QLocale::setDefault(QLocale::c());
}

// Reads a tab's result boxes in table order, which matches the order of Suffixes and of the
// currency buttons.
QStringList TestCalcBinding::results(int calcTab) const
{
    QStringList out;
    for (const QString &name : tab(calcTab).resultBoxes)
        out << c<TImageEdit>(name)->text();
    return out;
}

QList<bool> TestCalcBinding::enabled(int calcTab) const
{
    QList<bool> out;
    for (const QString &name : tab(calcTab).resultBoxes)
        out << c<TImageEdit>(name)->isEnabled();
    return out;
}

static QStringList suffixed(const QStringList &numbers)
{
    QStringList out;
    for (int i = 0; i < numbers.size(); ++i)
        out << numbers[i] + QLatin1StringView(Suffixes[i]);
    return out;
}

// The expected enabled states: every box on except the current base's box. A negative index greys
// none.
static QList<bool> allButOne(int greyed)
{
    QList<bool> out(12, true);
    if (greyed >= 0)
        out[greyed] = false;
    return out;
}

void TestCalcBinding::everyTabAtStart_data()
{
    QTest::addColumn<int>("calcTab");
    QTest::addColumn<QStringList>("expected");
    for (int i = 0; i < CrossRates::CalcTabCount; ++i)
        QTest::newRow(qPrintable(tab(i).caption)) << i << (i < 2 ? setA() : setB());
}

void TestCalcBinding::everyTabAtStart()
{
    QFETCH(int, calcTab);
    QFETCH(QStringList, expected);
    // At start every tab runs with amount 1 and base 0, so box 0 is the greyed one.
    QCOMPARE(results(calcTab), suffixed(expected));
    QCOMPARE(enabled(calcTab), allButOne(0));
    QVERIFY(m_boxes.isEmpty());
}

void TestCalcBinding::decimalsClick()
{
    // Decimals button 0 gives one place and button 1 gives two: 0.4936 becomes 0.5 and then 0.49,
    // 62.1118 becomes 62.1 and then 62.11. "1" shows no decimals.
    QTest::mouseClick(c<TRadioGroup>(tab(0).decimalsGroup)->button(0), Qt::LeftButton);
    QCOMPARE(results(0).mid(0, 6), suffixed({"1", "0.5", "0.7", "2.5", "0.4", "62.1"}));
    QTest::mouseClick(c<TRadioGroup>(tab(0).decimalsGroup)->button(1), Qt::LeftButton);
    QCOMPARE(results(0).mid(0, 6), suffixed({"1", "0.49", "0.67", "2.48", "0.43", "62.11"}));
}

void TestCalcBinding::baseClick_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    // Turkish settings group with "." as well; the result must not read 9.260.8696.
    QTest::newRow("tr_TR") << "tr_TR";
}

void TestCalcBinding::baseClick()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // setText does not run the tab. The click on base button 2 is the run, and it also greys box
    // 2.
    c<QLineEdit>(tab(0).amountEdit)->setText(QStringLiteral("100"));
    QTest::mouseClick(c<TRadioGroup>(tab(0).currencyGroup)->button(2), Qt::LeftButton);
    const QStringList r = results(0);
    QCOMPARE(r[0], QStringLiteral("149.1  TLR"));
    QCOMPARE(r[1], QStringLiteral("73.5933  EUR"));
    QCOMPARE(r[2], QStringLiteral("100  USD"));
    // The grouping comma and decimal point are the same under both locales, so the figures do not
    // follow the default locale.
    QCOMPARE(r[5], QStringLiteral("9,260.8696  JPY"));
    QCOMPARE(enabled(0), allButOne(2));
}

void TestCalcBinding::triggersRunOnlyTheirTab_data()
{
    QTest::addColumn<int>("calcTab");
    QTest::addColumn<QString>("trigger");
    for (int i = 0; i < CrossRates::CalcTabCount; ++i) {
        for (const char *trigger : {"base", "decimals", "button", "return", "enter"})
            QTest::addRow("%s %s", qPrintable(tab(i).caption), trigger) << i << QString::fromLatin1(trigger);
    }
}

void TestCalcBinding::triggersRunOnlyTheirTab()
{
    QFETCH(int, calcTab);
    QFETCH(QString, trigger);

    // Set silently on every tab, so only a run shows the new amount.
    for (int i = 0; i < CrossRates::CalcTabCount; ++i)
        c<QLineEdit>(tab(i).amountEdit)->setText(QStringLiteral("2"));
    QList<QStringList> before;
    for (int i = 0; i < CrossRates::CalcTabCount; ++i)
        before << results(i);

    auto *edit = c<QLineEdit>(tab(calcTab).amountEdit);
    // For "base", button 0 is the base already in use; the test expects that click to run as well.
    if (trigger == u"base")
        QTest::mouseClick(c<TRadioGroup>(tab(calcTab).currencyGroup)->button(0), Qt::LeftButton);
    else if (trigger == u"decimals")
        QTest::mouseClick(c<TRadioGroup>(tab(calcTab).decimalsGroup)->button(3), Qt::LeftButton);
    else if (trigger == u"button")
        QTest::mouseClick(c<QAbstractButton>(tab(calcTab).calcButton), Qt::LeftButton);
    else if (trigger == u"return")
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);

    // The base stays at 0 for every trigger, so box 0 of the run tab shows the amount itself. No
    // other tab changes.
    for (int i = 0; i < CrossRates::CalcTabCount; ++i) {
        if (i == calcTab)
            QCOMPARE(results(i).at(0), QStringLiteral("2  TLR"));
        else
            QCOMPARE(results(i), before[i]);
    }
    // A run leaves the amount text as typed.
    QCOMPARE(edit->text(), QStringLiteral("2"));
}

void TestCalcBinding::badAmountWarnsAndChangesNothing_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    // setText skips keystroke handling, so the comma reaches the run while the C locale expects a
    // point.
    QTest::newRow("comma while point") << "1,5";
}

void TestCalcBinding::badAmountWarnsAndChangesNothing()
{
    QFETCH(QString, amount);
    const int bank = 3;  // AkBank
    // The base moves silently; a failed run must not move the greyed box either.
    c<TRadioGroup>(tab(bank).currencyGroup)->setItemIndex(5);
    c<QLineEdit>(tab(bank).amountEdit)->setText(amount);
    const QStringList before = results(bank);

    QTest::mouseClick(c<QAbstractButton>(tab(bank).calcButton), Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Warning"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Yanlış Değer!"));
    QCOMPARE(m_boxes[0].icon, QStringLiteral("warning"));
    QCOMPARE(results(bank), before);
    QCOMPARE(enabled(bank), allButOne(0));

    // Return is a second trigger and brings a second warning, still with no change.
    QTest::keyClick(c<QLineEdit>(tab(bank).amountEdit), Qt::Key_Return);
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(results(bank), before);
}

void TestCalcBinding::typingAloneDoesNotRecompute()
{
    auto *edit = c<QLineEdit>(tab(0).amountEdit);
    edit->setFocus();
    edit->end(false);
    // A typed comma becomes a point: "5,5" typed after "1" gives "15.5", unlike the comma passed
    // to setText.
    QTest::keyClicks(edit, QStringLiteral("5,5"));
    QCOMPARE(edit->text(), QStringLiteral("15.5"));
    QCOMPARE(results(0), suffixed(setA()));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(results(0)[0], QStringLiteral("15.5  TLR"));
    QCOMPARE(results(0)[1], QStringLiteral("7.6505  EUR"));
}

void TestCalcBinding::pastedLettersAreCaughtByTheRun()
{
    auto *edit = c<QLineEdit>(tab(1).amountEdit);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    edit->setFocus();
    edit->end(false);
    // Pasting puts a letter in the box; only the run rejects it, with the same warning as bad
    // typed text.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("1x"));
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Yanlış Değer!"));
    QCOMPARE(results(1), suffixed(setA()));
    QCOMPARE(enabled(1), allButOne(0));
}

void TestCalcBinding::ratesReadAfreshEveryRun()
{
    RateStore s = store();
    // The buy section holds lira per unit, so with a euro rate of 2 one lira shows 1 / 2 = 0.5
    // EUR. A rate of 4 later gives 0.25.
    s.WriteString(u"Merkez Bankası Alış", u"EURO", QStringLiteral("2"));
    s.WriteString(u"Merkez Bankası Satış", u"USD", QStringLiteral("1"));  // sell rates are never used
    QTest::mouseClick(c<QAbstractButton>(tab(0).calcButton), Qt::LeftButton);
    QCOMPARE(results(0)[1], QStringLiteral("0.5  EUR"));
    QCOMPARE(results(0)[2], QStringLiteral("0.6707  USD"));

    s.WriteString(u"Merkez Bankası Alış", u"EURO", QStringLiteral("4"));
    // A decimals click is a run too, and it reads the store again.
    QTest::mouseClick(c<TRadioGroup>(tab(0).decimalsGroup)->button(3), Qt::LeftButton);
    QCOMPARE(results(0)[1], QStringLiteral("0.25  EUR"));
    // Another source's section does not reach this tab.
    QCOMPARE(results(1)[1], QStringLiteral("0.4936  EUR"));
}

void TestCalcBinding::storedZeroRate()
{
    // A zero yen rate leaves the yen box empty, and no warning is shown.
    store().WriteString(u"Garanti Alış", u"JPY", QStringLiteral("0"));
    const int garanti = 5;
    QTest::mouseClick(c<QAbstractButton>(tab(garanti).calcButton), Qt::LeftButton);
    QStringList want = suffixed(setB());
    want[5].clear();
    QCOMPARE(results(garanti), want);

    // The yen as base: every figure is 0, the yen's own row stays empty.
    QTest::mouseClick(c<TRadioGroup>(tab(garanti).currencyGroup)->button(5), Qt::LeftButton);
    // With the zero-rate yen as base, every figure becomes 0.
    QCOMPARE(results(garanti)[0], QStringLiteral("0  TLR"));
    QCOMPARE(results(garanti)[5], QString());
    QCOMPARE(enabled(garanti), allButOne(5));
    QVERIFY(m_boxes.isEmpty());
}

void TestCalcBinding::unsafeTemporaryFolderUsesDefaults()
{
    // The form is destroyed first, so the next one meets the blocker when it is built.
    m_form.reset();
    // A file where the private folder should be: the folder is refused.
    QFile blocker(m_tmp->filePath(QStringLiteral("tarvena-%1").arg(::getuid())));
    // Any folder left under that name is removed, so the file can be created.
    QVERIFY(!QFileInfo::exists(blocker.fileName()) || QDir(blocker.fileName()).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_form = std::make_unique<TFormMain>(environment());
    // The refused folder leaves the built-in figures in place, both at start and after a run on
    // tab 3.
    QCOMPARE(results(0), suffixed(setA()));
    QTest::mouseClick(c<QAbstractButton>(tab(3).calcButton), Qt::LeftButton);
    QCOMPARE(results(3), suffixed(setB()));
    QVERIFY(m_boxes.isEmpty());
}

QTEST_MAIN(TestCalcBinding)
#include "tst_calcbinding.moc"
