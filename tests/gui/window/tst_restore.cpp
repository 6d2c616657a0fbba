// The stored figures, stamps and calculator selections the window opens with.
#include "common/FilePermissions.h"
#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "core/util/TempFolder.h"
#include "gui/desktop/MessageBox.h"
#include "core/store/RateStore.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Sections of the tabs in page order, the gold tab last: written out here apart
// from the code that reads them.
struct TabSections
{
    // The three section names of one tab: where its sell figures, its buy figures and its update
    // stamp (keys "Tarih" and "Saat") are written in the store.
    const char16_t *sell, *buy, *stamp;
};
// Indexed by tab, 0 to 12, in the same page order that box() and label() use; index 12 is the gold
// tab, which key(), box() and label() treat apart.
const TabSections Sections[13] = {
    {u"Merkez Bankası Satış", u"Merkez Bankası Alış", u"Son Güncelleme"},
    {u"Serbest Piyasa Satış", u"Serbest Piyasa Alış", u"SerbestPiyasa Son Güncelleme"},
    {u"ŞekerBank Satış", u"ŞekerBank Alış", u"ŞekerBank Son Güncelleme"},
    {u"AkBank Satış", u"AkBank Alış", u"AkBank Son Güncelleme"},
    {u"İşBank Satış", u"İşBank Alış", u"İşBank Son Güncelleme"},
    {u"Garanti Satış", u"Garanti Alış", u"Garanti Son Güncelleme"},
    {u"YapıKredi Satış", u"YapıKredi Alış", u"YapıKredi Son Güncelleme"},
    {u"Ziraat Satış", u"Ziraat Alış", u"Ziraat Son Güncelleme"},
    {u"Teb Satış", u"Teb Alış", u"Teb Son Güncelleme"},
    {u"HalkBank Satış", u"HalkBank Alış", u"HalkBank Son Güncelleme"},
    {u"VakıfBank Satış", u"VakıfBank Alış", u"VakıfBank Son Güncelleme"},
    {u"FinansBank Satış", u"FinansBank Alış", u"FinansBank Son Güncelleme"},
    {u"Altın Satış", u"Altın Alış", u"Altın Son Güncelleme"},
};
// Store keys of the eleven rows of every currency tab, in row order; row 0 is the euro, which the
// calculator checks below rely on.
const char16_t *const CurrencyKeys[11] = {u"EURO", u"USD", u"SAR", u"GBP", u"JPY", u"CHF",
                                          u"CAD", u"NOK", u"AUD", u"DKK", u"SEK"};
// Keys of the eleven gold rows; index 3 is the row whose buy box opens with 2.4250 in
// verifyDefaults.
const char16_t *const GoldKeys[11] = {u"Ata Cumhuriyet", u"Çeyrek Altın", u"Gremse Altın", u"Gram Altın (Has)",
                                      u"Hamit Altın", u"Reşat Altın", u"Tam Altın", u"Yarım Altın",
                                      u"14 Ayar Altın", u"18 Ayar Altın", u"22 Ayar Bilezik"};

// Tab 12 reads from the gold keys, every other tab from the currency keys; row must lie in 0 to
// 10, as nothing here checks it.
QString key(int tab, int row)
{
    return QString::fromUtf16(tab == 12 ? GoldKeys[row] : CurrencyKeys[row]);
}

// Box names come from the program's own control tables, so the test follows them: the gold tab
// from its row table, the other tabs from their CurrencyTabTable entry. For example, box(3, true,
// 0) is AkBank's euro buy box.
QString box(int tab, bool buy, int row)
{
    if (tab == 12)
        return buy ? GoldRows()[std::size_t(row)].buyBox : GoldRows()[std::size_t(row)].sellBox;
    const CurrencyTabControls &t = CurrencyTabTable()[std::size_t(tab)];
    return buy ? t.buyBoxes[std::size_t(row)] : t.sellBoxes[std::size_t(row)];
}

// The gold tab's stamp label is named here directly, as it has no entry in the currency table.
QString label(int tab)
{
    return tab == 12 ? QStringLiteral("bsSkinStdLabel144") : CurrencyTabTable()[std::size_t(tab)].lastUpdateLabel;
}

} // namespace

// Each test writes a store, or blocks one, in a fresh temporary folder, then opens a main window
// on that folder and reads what its boxes, stamp labels and failure lines show.
class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no store carries over from one test to the next.
    void init();
    // The form goes first, before the folder it was reading from.
    void cleanup();

    void noStore();
    void everyFigureInItsBox();
    void storedTexts_data();
    void storedTexts();
    void missingSellSection();
    void unsafeTemporaryFolder();
    void unreadableStore_data();
    void unreadableStore();

private:
    // Boxes are counted, not shown: the restore never shows one.
    void open()
    {
        // Only the folder and the message hook are set; everything else keeps the
        // WindowEnvironment defaults.
        WindowEnvironment environment;
        environment.temporaryFolder = m_tmp->path();
        // Counts each message the window would show; the tests expect the count to stay at 0.
        environment.showMessage = [this](QWidget *, const QString &, const QString &, QMessageBox::Icon) { ++m_messages; };
        // The restore runs while the form is built, so its results can be read as soon as open()
        // returns.
        m_form = std::make_unique<TFormMain>(environment);
    }
    // Looks a control up by object name in the open form; open() must have run first.
    TImageEdit *edit(const QString &name) const { return m_form->control<TImageEdit>(name); }
    QString labelText(int tab) const { return m_form->control<QLabel>(label(tab))->text(); }
    QString failureText(int tab) const { return m_form->control<QLabel>(FailureLineName(tab))->text(); }
    void verifyDefaults();
    // Builds a store on the file path the window reads, found by RateStore::PathIn from the test's
    // folder.
    RateStore store() const { return RateStore(RateStore::PathIn(m_tmp->path())); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TFormMain> m_form;
    // Set back to 0 in init() so each test counts only its own messages.
    int m_messages = 0;
};

void TestRestore::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_messages = 0;
}

void TestRestore::cleanup()
{
    m_form.reset();
    m_tmp.reset();
}

void TestRestore::verifyDefaults()
{
    for (int t = 0; t < 13; ++t) {
        for (int r = 0; r < 11; ++r) {
            for (const bool buy : {false, true}) {
                // The only default that is not zero: the gold tab's gram buy row (tab 12, row 3).
                const bool gram = t == 12 && buy && r == 3;
                QCOMPARE(edit(box(t, buy, r))->text(), gram ? QStringLiteral("2.4250  TL") : QStringLiteral("0.0000  TL"));
                // -1 means no trend image next to the figure.
                QCOMPARE(edit(box(t, buy, r))->rightImage(), -1);
            }
        }
        // With no date and no time, the fixed text keeps its doubled blanks.
        QCOMPARE(labelText(t), QStringLiteral("Son Güncelleme Tarihi :  Saat : "));
    }
    // Only the currency tabs have a calculator, one for each CurrencyTabTable entry.
    for (const CurrencyTabControls &t : CurrencyTabTable()) {
        QCOMPARE(m_form->control<TRadioGroup>(t.currencyGroup)->itemIndex(), 0);
        QCOMPARE(m_form->control<TRadioGroup>(t.decimalsGroup)->itemIndex(), 3);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(edit(t.resultBoxes[std::size_t(i)])->isEnabled(), i != 0);
        QCOMPARE(edit(t.resultBoxes[0])->text(), QStringLiteral("1  TLR"));
    }
    QCOMPARE(m_messages, 0);
}

void TestRestore::noStore()
{
    open();
    verifyDefaults();
}

void TestRestore::everyFigureInItsBox()
{
    // A figure of its own in every value, with five decimals shown as stored, and
    // a stamp of its own for every tab.
    RateStore store = this->store();
    // Every tab, side and row gets its own figure: tab 3, buy, row 2 gives 4*100 + 50 + 3 = 453,
    // stored as "453.12345". Sell figures fall in 1..11 and buy figures in 51..61 within each
    // hundred, so no two values are the same.
    const auto figure = [](int t, bool buy, int r) { return (t + 1) * 100 + (buy ? 50 : 0) + r + 1; };
    for (int t = 0; t < 13; ++t) {
        for (int r = 0; r < 11; ++r) {
            for (const bool buy : {false, true}) {
                store.WriteString(buy ? Sections[t].buy : Sections[t].sell, key(t, r),
                                  QString::number(figure(t, buy, r)) + QStringLiteral(".12345"));
            }
        }
        // The day field is tab+1 and the minute field is tab, both padded to two digits, so every
        // tab's stamp differs.
        store.WriteString(Sections[t].stamp, u"Tarih", QStringLiteral("%1.12.2026").arg(t + 1, 2, 10, QLatin1Char('0')));
        store.WriteString(Sections[t].stamp, u"Saat", QStringLiteral("10:%1:05").arg(t, 2, 10, QLatin1Char('0')));
    }
    // Near miss: the free market's stamp section has no blank in "SerbestPiyasa".
    store.WriteString(u"Serbest Piyasa Son Güncelleme", u"Tarih", QStringLiteral("wrong"));

    open();
    for (int t = 0; t < 13; ++t) {
        for (int r = 0; r < 11; ++r) {
            for (const bool buy : {false, true}) {
                QCOMPARE(edit(box(t, buy, r))->text(),
                         QString::number(figure(t, buy, r)) + QStringLiteral(".12345  TL"));
            }
        }
        // Once both "Tarih" and "Saat" are present, they are joined with single blanks, unlike the
        // doubled blanks of the default text.
        QCOMPARE(labelText(t), QStringLiteral("Son Güncelleme Tarihi : %1.12.2026 Saat : 10:%2:05")
                                   .arg(t + 1, 2, 10, QLatin1Char('0'))
                                   .arg(t, 2, 10, QLatin1Char('0')));
    }
    // The opening calculation of every tab used its own stored buy rates: the
    // row-1 (euro) result is 1 / that tab's stored euro buy figure.
    for (int t = 0; t < 12; ++t) {
        // The stored euro buy figure of tab t as a number; for tab 0 it is 151.12345.
        const double euro = figure(t, true, 0) + 0.12345;
        // The expected text is rounded to four decimals with trailing zeros cut: 1 / 151.12345
        // gives "0.0066".
        QCOMPARE(edit(CurrencyTabTable()[std::size_t(t)].resultBoxes[1])->text(),
                 QString::number(1 / euro, 'f', 4).remove(QRegularExpression(QStringLiteral("0+$")))
                     + QStringLiteral("  EUR"));
    }
    QCOMPARE(m_messages, 0);
}

// Each row stores one value under one section and key, then names the box to read and the text
// expected in it after opening.
void TestRestore::storedTexts_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("shown");

    QTest::newRow("euro buy in tl4") << "Merkez Bankası Alış" << "EURO" << "2.1234" << "tl4" << "2.1234  TL";
    QTest::newRow("euro sell in tl5") << "Merkez Bankası Satış" << "EURO" << "2.1334" << "tl5" << "2.1334  TL";
    QTest::newRow("five decimals") << "Merkez Bankası Alış" << "USD" << "1.49995" << "us4" << "1.49995  TL";
    QTest::newRow("yen") << "Merkez Bankası Alış" << "JPY" << "0.01234567" << "jp4" << "0.01234567  TL";
    QTest::newRow("canada's lower-case a") << "Merkez Bankası Alış" << "CAD" << "1.5" << "ca4" << "1.5  TL";
    QTest::newRow("no grouping") << "AkBank Satış" << "GBP" << "1234.56789" << "bsSkinEdit3" << "1234.56789  TL";
    // Exponent and negative figures come out with four decimals, while the plain figures above are
    // shown as they were stored.
    QTest::newRow("exponent") << "AkBank Satış" << "SEK" << "1e3" << "bsSkinEdit10" << "1000.0000  TL";
    QTest::newRow("blanks") << "Teb Alış" << "EURO" << " 7 " << "bsSkinEdit162" << "7  TL";
    // As earlier versions stored a short figure: padded to its field.
    QTest::newRow("trailing blank") << "Teb Satış" << "EURO" << "2.164 " << "bsSkinEdit161" << "2.164  TL";
    QTest::newRow("negative") << "İşBank Alış" << "USD" << "-2.5" << "bsSkinEdit46" << "-2.5000  TL";
    // Text that is not a number, a decimal comma and an empty value all fall back to zero with
    // four decimals.
    QTest::newRow("not a number") << "Ziraat Satış" << "USD" << "abc" << "bsSkinEdit281" << "0.0000  TL";
    QTest::newRow("comma") << "Ziraat Satış" << "USD" << "2,5" << "bsSkinEdit281" << "0.0000  TL";
    QTest::newRow("empty") << "Ziraat Alış" << "USD" << "" << "bsSkinEdit291" << "0.0000  TL";
    QTest::newRow("gram gold buy, stored") << "Altın Alış" << "Gram Altın (Has)" << "98.765" << "bsSkinEdit398"
                                           << "98.765  TL";
    // A bad gram buy figure falls back to that row's default of 2.4250, while a bad gram sell
    // figure falls back to zero.
    QTest::newRow("gram gold buy, bad") << "Altın Alış" << "Gram Altın (Has)" << "x" << "bsSkinEdit398"
                                        << "2.4250  TL";
    QTest::newRow("gram gold sell, bad") << "Altın Satış" << "Gram Altın (Has)" << "x" << "bsSkinEdit388"
                                         << "0.0000  TL";
}

void TestRestore::storedTexts()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, shown);
    // One value is written before opening; every other part of the store stays empty.
    store().WriteString(section, key, stored);
    open();
    QCOMPARE(edit(box)->text(), shown);
}

// AkBank (tab 3) gets buy figures and a time only: its sell boxes keep their zeros, and the stamp
// shows the time after an empty date.
void TestRestore::missingSellSection()
{
    RateStore store = this->store();
    for (int r = 0; r < 11; ++r)
        store.WriteString(Sections[3].buy, key(3, r), QStringLiteral("2"));
    store.WriteString(Sections[3].stamp, u"Saat", QStringLiteral("09:00:00"));
    open();
    for (int r = 0; r < 11; ++r) {
        QCOMPARE(edit(box(3, false, r))->text(), QStringLiteral("0.0000  TL"));
        QCOMPARE(edit(box(3, true, r))->text(), QStringLiteral("2  TL"));
    }
    QCOMPARE(labelText(3), QStringLiteral("Son Güncelleme Tarihi :  Saat : 09:00:00"));
    // The calculator uses the stored buy figure: 1 / 2 gives 0.5 euro.
    QCOMPARE(edit(CurrencyTabTable()[3].resultBoxes[1])->text(), QStringLiteral("0.5  EUR"));
}

void TestRestore::unsafeTemporaryFolder()
{
    // A file where the private folder should be: the folder is refused, the store
    // cannot be reached, and the window opens with the defaults all the same.
    QFile blocker(m_tmp->filePath(QStringLiteral("tarvena-%1").arg(::getuid())));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    verifyDefaults();
    // Every tab, gold included, reports the refused folder on its own line.
    for (int t = 0; t < 13; ++t)
        QVERIFY(failureText(t).startsWith(u"Geçici klasör kullanılamıyor: "));
}

void TestRestore::unreadableStore_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder in its place") << true << QStringLiteral("yerinde bir klasör var");
    QTest::newRow("no read permission") << false << QStringLiteral("okuma izni yok");
}

// Zeros that look like stored figures are not shown without a word: the window
// opens with the defaults, and every tab's line says the store cannot be read.
void TestRestore::unreadableStore()
{
    QFETCH(bool, folder);
    QFETCH(QString, why);
    // The store file Kurlar.INI inside the private folder that TempFolderPath gives under the
    // test's folder.
    const QString file = TempFolderPath(m_tmp->path()) + QStringLiteral("Kurlar.INI");
    // These bytes are compared at the end to show the window left the file as it found it.
    QByteArray bytes = "[AkBank Al\xFD\xFE]\r\nUSD=42.1000\r\n";
    if (folder) {
        // First case: a directory carries the store's name.
        QVERIFY(QDir().mkdir(file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Second case: a file with every permission bit cleared.
        QVERIFY(QFile::setPermissions(file, {}));
    }
    // Root reads any file: the window's thread gives up that right while it opens.
    const bool dropped = !folder && overrideFilePermissions(false);
    // Gives the right back on every exit, QSKIP and failed checks included.
    const auto restore = qScopeGuard([&] {
        if (dropped)
            overrideFilePermissions(true);
    });
    // Skips when the right could not be dropped or the file still opens, since the check would
    // then prove nothing.
    if (!folder && (!dropped || QFile(file).open(QIODevice::ReadOnly)))
        QSKIP("cannot take away this process's right to read every file");
    open();
    // Given back as soon as the window is built, so the later checks can read the file.
    if (dropped)
        overrideFilePermissions(true);
    verifyDefaults();
    // The expected line has the file path and, in parentheses, the reason from the data row.
    const QString line = QStringLiteral("Kur deposu okunamıyor: %1 (%2).").arg(file, why);
    for (int t = 0; t < 13; ++t)
        QCOMPARE(failureText(t), line);
    if (!folder) {
        // Owner read and write are given back so the bytes can be compared.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }
}

// QTEST_MAIN creates the application and runs every private slot in turn, with init and cleanup
// around each one.
QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
