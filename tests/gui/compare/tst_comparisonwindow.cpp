/*
 * Checks the comparison window that the main form gains through InstallComparisonWindow: how it
 * opens and closes, how its controls are named and ordered for the keyboard, which places it marks
 * as best, how it sorts, what screen readers hear, what it copies and when it reads its figures
 * again. Before each test, init writes a rate store with fixed figures into the test folder,
 * starts a local HTTP server and builds the form with an environment that points every source at
 * that server. The window reads the store when it is shown and when its action is triggered. The
 * helpers find controls by object name and find table rows by the caption in column 0, because
 * sorting moves rows.
 */
#include "gui/compare/ComparisonModel.h"
#include "gui/compare/ComparisonWindow.h"
#include "gui/window/FormMain.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/util/TempFolder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Hand-written figures in the store's own bytes (Windows-1254 names). Dollar: the
// bulletin cheapest of all but never best, AkBank and Ziraat tie for the cheapest
// sell, Garanti and Ziraat for the dearest buy, TEB's figures are a week old,
// HalkBank has never been updated. Krona: figures either side of ten, which sort
// differently as numbers and as text.
QByteArray storeBytes(const QString &today)
{
    // Today's date in the program's own short form goes into every update stamp except the one
    // fixed older stamp, so only that source counts as old.
    const QByteArray d = today.toLatin1();
    return "[Merkez Bankas\xFD Al\xFD\xFE]\r\nUSD=40\r\n[Merkez Bankas\xFD Sat\xFD\xFE]\r\nUSD=40.4\r\n"
           "[Son G\xFCncelleme]\r\nTarih=" + d + "\r\nSaat=15:30:00\r\n"
           "[AkBank Al\xFD\xFE]\r\nUSD=42.10\r\nSEK=9.8\r\n[AkBank Sat\xFD\xFE]\r\nUSD=43.00\r\nSEK=9.9\r\n"
           "[AkBank Son G\xFCncelleme]\r\nTarih=" + d + "\r\nSaat=10:00:00\r\n"
           "[Garanti Al\xFD\xFE]\r\nUSD=42.30\r\nSEK=10.1\r\n[Garanti Sat\xFD\xFE]\r\nUSD=43.20\r\nSEK=10.2\r\n"
           "[Garanti Son G\xFCncelleme]\r\nTarih=" + d + "\r\nSaat=10:01:00\r\n"
           "[Ziraat Al\xFD\xFE]\r\nUSD=42.30\r\n[Ziraat Sat\xFD\xFE]\r\nUSD=43.00\r\n"
           "[Ziraat Son G\xFCncelleme]\r\nTarih=" + d + "\r\nSaat=10:02:00\r\n"
           "[Teb Al\xFD\xFE]\r\nUSD=41.00\r\n[Teb Sat\xFD\xFE]\r\nUSD=44.00\r\n"
           "[Teb Son G\xFCncelleme]\r\nTarih=04.12.2026\r\nSaat=09:00:00\r\n";
}

} // namespace

class TestComparisonWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The folder and the program locale are set once for the whole run; each test rewrites the
        // store in the same folder.
        QVERIFY(m_tmp.isValid());
        UseProgramLocale();
    }

    void init()
    {
        // The store is written again before each form is built, so edits made by an earlier test
        // never reach the next one.
        writeStore(storeBytes(ShortDateText(QDate::currentDate())));
        m_server = std::make_unique<TestHttpServer>();
        m_form = std::make_unique<TFormMain>(environment(m_tmp.path()));
        // Only the menu action is added here; openedFromTheMenu checks that no window exists until
        // the first opening.
        InstallComparisonWindow(*m_form);
    }

    void cleanup()
    {
        // The form goes first because its environment points at the server's host and port.
        m_form.reset();
        m_server.reset();
    }

    // Built on its first opening only; one window, not modal, raised again; Esc closes it.
    void openedFromTheMenu()
    {
        QVERIFY(!m_form->findChild<TComparisonWindow *>());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Ctrl+K on the main window opens the window, just as triggering the action does.
        QTest::keyClick(m_form.get(), Qt::Key_K, Qt::ControlModifier);
        TComparisonWindow *window = m_form->findChild<TComparisonWindow *>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Karşılaştırma"_s);
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        // One row for each currency source, including rows that have no figures.
        QCOMPARE(window->model()->rowCount(), Sources::CurrencySourceCount);

        // Esc from a control that has no use for it.
        for (QWidget *focus : QList<QWidget *>{amountBox(), table()}) {
            // Shown again on each pass, because the Esc of the previous pass hid it.
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window));
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }

        action()->trigger();
        // Opened again while open: the same window, reading the store again.
        writeStore(storeBytes(ShortDateText(QDate::currentDate())).replace("USD=43.00\r\nSEK", "USD=42.50\r\nSEK"));
        // Triggered while the window is open, it reads the store again rather than building a
        // second window.
        action()->trigger();
        QCOMPARE(cell(Sources::IndexOfId(u"akbank"), ComparisonModel::SellColumn), u"42,5000"_s);
        QCOMPARE(m_form->findChildren<TComparisonWindow *>().size(), 1);
        QCOMPARE(m_form->findChild<TComparisonWindow *>(), window);
        QVERIFY(window->isVisible());
    }

    // Every control named, for scripts and for screen readers, and on the Tab chain.
    void controlsNamedAndReachable()
    {
        TComparisonWindow *window = open();
        const QList<QWidget *> controls{combo(), amountBox(), sortChooser(), table(), summary(), button("Kopyala1"),
                                        button("Kapat1")};
        // Only direct children are checked, so names inside composite widgets do not matter.
        for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        for (QWidget *w : controls) {
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
        }
        // Nothing else takes the focus, and Tab runs through them in reading order.
        const auto stop = [window](QWidget *w) {
            return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->window() == window;
        };
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (stop(w))
                QVERIFY2(controls.contains(w), qPrintable(w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className())));
        }
        QWidget *w = combo();
        // Starting from the combo box, each walk follows the focus chain past every non-stop, and
        // the stop it reaches must be the next entry in controls. This checks both the order and
        // that no stop comes in between.
        for (int i = 1; i < controls.size(); ++i) {
            do
                w = w->nextInFocusChain();
            while (!stop(w));
            QCOMPARE(w, controls[i]);
        }
        // The labels lead to their boxes (Alt+P, Alt+T).
        QCOMPARE(window->findChild<QLabel *>(u"ParaBirimiEtiketi1"_s)->buddy(), combo());
        QCOMPARE(window->findChild<QLabel *>(u"TutarEtiketi1"_s)->buddy(), amountBox());
        QCOMPARE(window->findChild<QLabel *>(u"SiralamaEtiketi1"_s)->buddy(), sortChooser());
        QCOMPARE(combo()->count(), Sources::RowCount);
        // The combo box opens on the dollar, although the euro is its first item.
        QCOMPARE(combo()->currentText(), u"ABD Doları (USD)"_s);
        QCOMPARE(combo()->itemText(0), u"Euro (EUR)"_s);
        QCOMPARE(combo()->itemText(3), u"İngiliz Sterlini (GBP)"_s);
    }

    // The cheapest and dearest places marked in the cell, in bold and in words; the
    // bulletin listed but never marked; old and missing figures said so.
    void bestRowsMarked()
    {
        open();
        const int akbank = Sources::IndexOfId(u"akbank");
        const int garanti = Sources::IndexOfId(u"garanti");
        const int ziraat = Sources::IndexOfId(u"ziraat");
        const int teb = Sources::IndexOfId(u"teb");
        const int halkbank = Sources::IndexOfId(u"halkbank");

        // The first tied source sells at 43.00 and buys at 42.10, so its spread is 0.90. Its buy
        // is 42.10 / 40 = 1.0525 of the bulletin, shown as "+%5,25". With the default amount, the
        // cost is 43.000,00, which is 1000 × 43.00, written with a point grouping thousands and a
        // comma for decimals.
        QCOMPARE(cell(akbank, ComparisonModel::SellColumn), u"43,0000"_s);
        QCOMPARE(cell(akbank, ComparisonModel::SpreadColumn), u"0,9000"_s);
        QCOMPARE(cell(akbank, ComparisonModel::BuyFromCentralColumn), u"+%5,25"_s);
        QCOMPARE(cell(akbank, ComparisonModel::CostColumn), u"43.000,00"_s);
        QCOMPARE(cell(akbank, ComparisonModel::OverBestColumn), u"0,00"_s);
        // Over-best is the amount times the gap to the cheapest sell: (43.20 − 43.00) × 1000 =
        // 200,00, and (44.00 − 43.00) × 1000 = 1.000,00.
        QCOMPARE(cell(garanti, ComparisonModel::OverBestColumn), u"200,00"_s);
        QCOMPARE(cell(teb, ComparisonModel::OverBestColumn), u"1.000,00"_s);

        // Both sources that tie at 43.00 are marked. The mark must appear as bold with a
        // background, at the end of the spoken text, and in the marks column.
        for (const int best : {akbank, ziraat}) {
            QVERIFY(isMarked(best, ComparisonModel::SellColumn));
            QVERIFY(cell(best, ComparisonModel::SellColumn, Qt::AccessibleTextRole).endsWith(u"en ucuz alış"_s));
            QVERIFY(cell(best, ComparisonModel::MarksColumn).contains(u"en ucuz alış"_s));
        }
        for (const int best : {garanti, ziraat}) {
            QVERIFY(isMarked(best, ComparisonModel::BuyColumn));
            QVERIFY(cell(best, ComparisonModel::BuyColumn, Qt::AccessibleTextRole).endsWith(u"en iyi satış"_s));
        }
        QCOMPARE(cell(ziraat, ComparisonModel::MarksColumn), u"en ucuz alış, en iyi satış"_s);
        QVERIFY(!isMarked(garanti, ComparisonModel::SellColumn));
        QVERIFY(!isMarked(akbank, ComparisonModel::BuyColumn));

        // Row 0 sells at 40.4, below every other source, yet it gets only its own label: no mark
        // and no over-best figure.
        QCOMPARE(cell(0, ComparisonModel::MarksColumn), u"gösterge"_s);
        QVERIFY(!isMarked(0, ComparisonModel::SellColumn) && !isMarked(0, ComparisonModel::BuyColumn));
        QCOMPARE(cell(0, ComparisonModel::OverBestColumn), QString());

        // The fixed older stamp turns into an old-rate mark that carries its date, and that date
        // is also spoken with the sell figure.
        QCOMPARE(cell(teb, ComparisonModel::MarksColumn), u"eski kur (04.12.2026)"_s);
        QCOMPARE(cell(teb, ComparisonModel::StampColumn), u"04.12.2026 09:00 (eski)"_s);
        QVERIFY(cell(teb, ComparisonModel::SellColumn, Qt::AccessibleTextRole).contains(u"04.12.2026"_s));
        QCOMPARE(cell(akbank, ComparisonModel::StampColumn), u"bugün 10:00"_s);
        // A source with no section in the store gets the never-updated mark and empty figure
        // cells.
        QCOMPARE(cell(halkbank, ComparisonModel::MarksColumn), u"hiç güncellenmedi"_s);
        QCOMPARE(cell(halkbank, ComparisonModel::SellColumn), QString());

        auto *summary = m_form->findChild<QLabel *>(u"Ozet1"_s);
        QVERIFY2(summary->text().contains(u"En ucuz alış: AkBank, Ziraat (43,0000 TL)"_s), qPrintable(summary->text()));
        QVERIFY(summary->text().contains(u"En iyi satış: Garanti, Ziraat (42,3000 TL)"_s));

        // The amount the Turkish way, then one that cannot be read.
        amountBox()->setText(u"2,5"_s);
        QCOMPARE(cell(akbank, ComparisonModel::CostColumn), u"107,50"_s);
        // Text that cannot be read as a number empties the cost column and puts a note in the
        // summary instead of keeping the old figures.
        amountBox()->setText(u"iki"_s);
        QCOMPARE(cell(akbank, ComparisonModel::CostColumn), QString());
        QVERIFY(summary->text().contains(u"Tutar okunamadı"_s));

        // Another currency, another comparison.
        combo()->setCurrentIndex(10);
        QCOMPARE(cell(akbank, ComparisonModel::SellColumn), u"9,9000"_s);
        QVERIFY(isMarked(akbank, ComparisonModel::SellColumn));
        QVERIFY(isMarked(garanti, ComparisonModel::BuyColumn));
        QCOMPARE(cell(teb, ComparisonModel::MarksColumn), u"hiç güncellenmedi"_s);
    }

    // Any column sorts as numbers (or times), the header's click included; empty cells stay last.
    void sort()
    {
        open();
        // 9,9 and 10,2 sort in opposite orders as text and as numbers, so the order of the first
        // two rows shows which comparison the sort uses.
        combo()->setCurrentIndex(10); // krona: 9,9 and 10,2
        QHeaderView *header = table()->horizontalHeader();
        const int sell = ComparisonModel::SellColumn;
        // A real click on the sell column's header section, 5 pixels in from its left edge, has to
        // set the sort indicator.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(sell) + 5, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), sell);
        const QStringList ascending = shownSources();
        QCOMPARE(ascending.mid(0, 2), (QStringList{u"AkBank"_s, u"Garanti"_s}));
        table()->sortByColumn(sell, Qt::DescendingOrder);
        QCOMPARE(shownSources().mid(0, 2), (QStringList{u"Garanti"_s, u"AkBank"_s}));

        // Index 1 is the dollar. The sort is set again after the currency change, and the order
        // must hold for the new figures.
        combo()->setCurrentIndex(1); // the sort holds across a new comparison
        table()->sortByColumn(ComparisonModel::BuyColumn, Qt::AscendingOrder);
        // Buys of 40, 41, 42.10, 42.30 and 42.30. The two sources tied at 42.30 keep their source
        // order in both directions.
        QCOMPARE(shownSources().mid(0, 5),
                 (QStringList{u"TCMB"_s, u"TEB"_s, u"AkBank"_s, u"Garanti"_s, u"Ziraat"_s}));
        // The seven rows without a buy figure stay at the bottom whether the sort is ascending or
        // descending.
        QCOMPARE(shownCells(ComparisonModel::BuyColumn).mid(5), QStringList(7, QString()));
        table()->sortByColumn(ComparisonModel::BuyColumn, Qt::DescendingOrder);
        QCOMPARE(shownSources().mid(0, 5),
                 (QStringList{u"Garanti"_s, u"Ziraat"_s, u"AkBank"_s, u"TEB"_s, u"TCMB"_s}));
        QCOMPARE(shownCells(ComparisonModel::BuyColumn).mid(5), QStringList(7, QString()));

        // Stamps sort by time: the old date comes first, then 10:00, 10:01, 10:02 and 15:30.
        table()->sortByColumn(ComparisonModel::StampColumn, Qt::AscendingOrder);
        QCOMPARE(shownSources().mid(0, 5),
                 (QStringList{u"TEB"_s, u"AkBank"_s, u"Garanti"_s, u"Ziraat"_s, u"TCMB"_s}));
        table()->sortByColumn(ComparisonModel::OverBestColumn, Qt::DescendingOrder);
        // Over-best values of 1000, 200, 0 and 0. The zero tie keeps source order, and the
        // bulletin's empty cell is not among the first four.
        QCOMPARE(shownSources().mid(0, 4), (QStringList{u"TEB"_s, u"Garanti"_s, u"AkBank"_s, u"Ziraat"_s}));
    }

    // The lists say their value in their description, on focus and after every change;
    // the summary is read as its text.
    void spokenValues()
    {
        open();
        QCOMPARE(accessible(combo())->text(QAccessible::Description), u"ABD Doları (USD)"_s);
        combo()->setCurrentIndex(0);
        // QTRY because the description catches up with the new value after the change, not inside
        // setCurrentIndex.
        QTRY_COMPARE(accessible(combo())->text(QAccessible::Description), u"Euro (EUR)"_s);
        QCOMPARE(accessible(sortChooser())->text(QAccessible::Description), u"Kaynak sırası"_s);
        // The store holds no euro figures, so the summary gives the no-rates message as its spoken
        // name.
        QCOMPARE(accessible(summary())->text(QAccessible::Name), u"Özet: Saklanmış kur yok: önce ana penceredeki "
                                                                  "\"Güncelle\" düğmeleriyle kurları alın."_s);
        combo()->setCurrentIndex(1);
        QCOMPARE(accessible(summary())->text(QAccessible::Name),
                 u"Özet: En ucuz alış: AkBank, Ziraat (43,0000 TL). En iyi satış: Garanti, Ziraat (42,3000 TL)"_s);
    }

    // A minus is said as a word; a plus and a zero stay figures.
    void signsSpoken()
    {
        // A bare model fed three rows for the same source checks only the percent formatting, with
        // no window and no store.
        ComparisonModel model;
        Compare::Result result;
        for (double percent : {-1.56, 2.5, 0.0}) {
            Compare::Row row;
            row.source = Sources::IndexOfId(u"akbank");
            row.buyFromCentral = percent;
            result.rows << row;
        }
        model.setResult(result, QDate::currentDate());
        const auto spoken = [&model](int r) {
            return model.index(r, ComparisonModel::BuyFromCentralColumn).data(Qt::AccessibleTextRole).toString();
        };
        // The minus shows as a figure, and the percent sign goes before the number.
        QCOMPARE(model.index(0, ComparisonModel::BuyFromCentralColumn).data().toString(), u"-%1,56"_s);
        QCOMPARE(spoken(0), u"eksi %1,56"_s);
        QCOMPARE(spoken(1), u"+%2,50"_s);
        QCOMPARE(spoken(2), u"%0,00"_s);
    }

    // The sort chooser does what the header's click does, and shows the header's sort.
    void sortByKeyboard()
    {
        TComparisonWindow *window = open();
        QVERIFY(QTest::qWaitForWindowActive(window));
        sortChooser()->setFocus();
        // The first Down leaves the initial source order for the source sort, ascending. The
        // second gives the descending order, which puts that source's last caption first.
        QTest::keyClick(sortChooser(), Qt::Key_Down); // Kaynak, artan
        QTest::keyClick(sortChooser(), Qt::Key_Down); // Kaynak, azalan
        QCOMPARE(table()->horizontalHeader()->sortIndicatorSection(), int(ComparisonModel::SourceColumn));
        QCOMPARE(shownSources().first(), u"Ziraat"_s);
        QTRY_COMPARE(accessible(sortChooser())->text(QAccessible::Description), u"Kaynak, azalan"_s);
        // Changed from the keyboard: said once, as the value the arrows stop at.
        QTRY_VERIFY(window->findChild<QWidget *>(u"duyuru"_s));
        QCOMPARE(window->findChild<QWidget *>(u"duyuru"_s)->accessibleName(), u"Kaynak, azalan"_s);
        sortChooser()->setCurrentIndex(sortChooser()->findText(u"Alış, azalan"_s));
        QCOMPARE(shownSources().mid(0, 2), (QStringList{u"Garanti"_s, u"Ziraat"_s}));
        // A header sort is reflected back into the chooser's text, so the two controls always
        // agree.
        table()->sortByColumn(ComparisonModel::SellColumn, Qt::AscendingOrder);
        QCOMPARE(sortChooser()->currentText(), u"Satış, artan"_s);
        // Entry 0 goes back to source order, which starts with the bulletin row.
        sortChooser()->setCurrentIndex(0);
        QCOMPARE(shownSources().mid(0, 3), (QStringList{u"TCMB"_s, u"Serbest Piyasa"_s, u"ŞekerBank"_s}));
    }

    // Return presses the focused button, as Space does; the copy is confirmed aloud.
    void returnPresses()
    {
        TComparisonWindow *window = open();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QApplication::clipboard()->clear();
        button("Kopyala1")->setFocus();
        // Return on a focused push button must act like Space. The clipboard is cleared first, so
        // only this press can fill it.
        QTest::keyClick(button("Kopyala1"), Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(), window->tableText());
        auto *note = window->findChild<QWidget *>(u"duyuru"_s);
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->accessibleName(), u"Tablo panoya kopyalandı."_s);
        button("Kapat1")->setFocus();
        // Keypad Enter counts the same as Return.
        QTest::keyClick(button("Kapat1"), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!window->isVisible());
    }

    // The table as shown, tab-separated with decimal commas, by the button and by Ctrl+C.
    void copy()
    {
        TComparisonWindow *window = open();
        amountBox()->setText(u"1000"_s);
        table()->sortByColumn(ComparisonModel::SellColumn, Qt::AscendingOrder);
        QApplication::clipboard()->clear();
        button("Kopyala1")->click();
        // The copied text ends with a line break, so the split gives one more entry than the rows:
        // header, one line per source, and an empty last entry.
        const QStringList lines = QApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 1 + Sources::CurrencySourceCount + 1); // header, rows, the closing line break
        QCOMPARE(lines[0], u"Kaynak\tAlış\tSatış\tMakas\tAlış / TCMB\tSatış / TCMB\tMaliyet (TL)\t"
                           "En iyiden fazla (TL)\tGüncelleme\tDurum"_s);
        const QString today = QDate::currentDate().toString(u"dd.MM.yyyy");
        // Sorted by sell, the bulletin comes first at 40.4. Its own columns against the bulletin
        // and its over-best are empty, and its cost is 1000 × 40.4 = 40400,00, with no thousands
        // grouping in the copy.
        QCOMPARE(lines[1], u"TCMB\t40,0000\t40,4000\t0,4000\t\t\t40400,00\t\t"_s + today + u" 15:30:00\tgösterge"_s);
        // The percentages lose their sign and percent mark in the copy: 42.10 / 40 gives 5,25 and
        // 43 / 40.4 gives 6,44. Stamps keep their seconds.
        QCOMPARE(lines[2], u"AkBank\t42,1000\t43,0000\t0,9000\t5,25\t6,44\t43000,00\t0,00\t"_s + today
                               + u" 10:00:00\ten ucuz alış"_s);
        // 41 / 40 gives 2,50, 44 / 40.4 gives 8,91, and 44000 − 43000 gives an over-best of
        // 1000,00.
        QCOMPARE(lines[5], u"TEB\t41,0000\t44,0000\t3,0000\t2,50\t8,91\t44000,00\t1000,00\t04.12.2026 09:00:00\t"
                           "eski kur (04.12.2026)"_s);
        // The first row without figures, with empty cells up to the never-updated mark in the last
        // column.
        QCOMPARE(lines[6], u"Serbest Piyasa\t\t\t\t\t\t\t\t\thiç güncellenmedi"_s);
        QCOMPARE(lines.last(), QString());

        QApplication::clipboard()->clear();
        QVERIFY(QTest::qWaitForWindowActive(window));
        table()->setFocus();
        // Ctrl+C on the focused table copies the same text as the button, row for row.
        QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), window->tableText());
        QCOMPARE(QApplication::clipboard()->text().split(u'\n'), lines);
    }

    // Shown again it reads the store again; open, it follows the main window's runs.
    void refreshAfterAnUpdate()
    {
        TComparisonWindow *window = open();
        // Closing and showing again rereads the store. AkBank's lower sell breaks the tie, so the
        // other source loses its cheapest mark.
        window->close();
        writeStore(storeBytes(ShortDateText(QDate::currentDate())).replace("USD=43.00\r\nSEK", "USD=42.50\r\nSEK"));
        window->show();
        const int akbank = Sources::IndexOfId(u"akbank");
        QCOMPARE(cell(akbank, ComparisonModel::SellColumn), u"42,5000"_s);
        QVERIFY(!isMarked(Sources::IndexOfId(u"ziraat"), ComparisonModel::SellColumn));

        // The AkBank page borrows its riyal from Garanti's.
        for (const QString &path : SamplePages::BankPagePaths())
            m_server->setPage(path.toLatin1(), SamplePages::BankPage(SamplePages::BankQuotes(path)));
        const SamplePages::Quote usd = SamplePages::BankQuotes(u"/banka/akbank"_s).value(u"USD"_s);
        // ratesStored carries the index of the source whose rates were stored; the test waits up
        // to 20 seconds for it.
        QSignalSpy stored(m_form.get(), &TFormMain::ratesStored);
        auto *update = qobject_cast<QAbstractButton *>(m_form->findControl(u"bsSkinSpeedButton2"_s));
        QVERIFY(update);
        update->click();
        QVERIFY(stored.wait(20000));
        QCOMPARE(stored.first().first().toInt(), akbank);
        const Compare::Row &row = window->model()->result().rows[akbank];
        // The stored figures must equal the sample quote read with a point separator. This shows
        // the open window took them from the run without being reopened.
        QCOMPARE(*row.buy, *ParseNumber(QString::fromLatin1(usd.buy), u'.'));
        QCOMPARE(*row.sell, *ParseNumber(QString::fromLatin1(usd.sell), u'.'));
        QVERIFY(!row.old);
        // The sample's lira figures are far below the hand-written ones: AkBank is now cheapest.
        QCOMPARE(window->model()->result().cheapestIds, QStringList{u"akbank"_s});
        QVERIFY(isMarked(akbank, ComparisonModel::SellColumn));
        // The update button becomes usable again only after the run ends, so this is retried.
        QTRY_VERIFY(update->isEnabled());
    }

    // A store the program refuses shows an empty comparison and says why.
    void storeUnusable()
    {
        QTemporaryDir other;
        // The private folder is made by hand with odd permissions in a separate folder, so the
        // program refuses it as a store.
        QVERIFY(QDir(other.path()).mkdir(u"tarvena-%1"_s.arg(::getuid())));
        QVERIFY(QFile::setPermissions(other.filePath(u"tarvena-%1"_s.arg(::getuid())), QFileDevice::Permissions(0x7777)));
        // Assigning the new form destroys the one init built. The comparison window has to be
        // installed again on the new form.
        m_form = std::make_unique<TFormMain>(environment(other.path()));
        InstallComparisonWindow(*m_form);
        TComparisonWindow *window = open();
        QVERIFY(window->model()->result().cheapestIds.isEmpty());
        const QString summary = m_form->findChild<QLabel *>(u"Ozet1"_s)->text();
        QVERIFY2(summary.startsWith(u"Kur deposu okunamadı"_s), qPrintable(summary));
        QCOMPARE(cell(Sources::IndexOfId(u"akbank"), ComparisonModel::SellColumn), QString());
    }

private:
    QAction *action() const { return m_form->findChild<QAction *>(u"Karsilastirma1"_s); }

    TComparisonWindow *open()
    {
        // The window is built on the first trigger, so before that findChild returns null.
        action()->trigger();
        auto *window = m_form->findChild<TComparisonWindow *>();
        return window;
    }

    QComboBox *combo() const { return m_form->findChild<QComboBox *>(u"ParaBirimi1"_s); }
    QComboBox *sortChooser() const { return m_form->findChild<QComboBox *>(u"Siralama1"_s); }
    QLabel *summary() const { return m_form->findChild<QLabel *>(u"Ozet1"_s); }
    static QAccessibleInterface *accessible(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }
    QLineEdit *amountBox() const { return m_form->findChild<QLineEdit *>(u"Tutar1"_s); }
    QTableView *table() const { return m_form->findChild<QTableView *>(u"KurTablosu1"_s); }
    QPushButton *button(const char *name) const { return m_form->findChild<QPushButton *>(QLatin1String(name)); }

    // A cell of the row of a source, whatever the sort.
    QString cell(int source, int column, int role = Qt::DisplayRole) const
    {
        const QAbstractItemModel *model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == Sources::At(source).caption)
                return model->index(r, column).data(role).toString();
        }
        return u"<no row>"_s;
    }

    bool isMarked(int source, int column) const
    {
        const QAbstractItemModel *model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == Sources::At(source).caption) {
                const QModelIndex i = model->index(r, column);
                return i.data(Qt::FontRole).value<QFont>().bold() && i.data(Qt::BackgroundRole).isValid();
            }
        }
        return false;
    }

    // Cells in displayed row order, which is the order after any sort.
    QStringList shownCells(int column) const
    {
        QStringList cells;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            cells << table()->model()->index(r, column).data().toString();
        return cells;
    }
    QStringList shownSources() const { return shownCells(ComparisonModel::SourceColumn); }

    WindowEnvironment environment(const QString &temporaryFolder) const
    {
        // Every source is pointed at the local server; only the temporary folder changes from test
        // to test.
        WindowEnvironment e(Environment::AllAt(m_server->hostPort()));
        e.temporaryFolder = temporaryFolder;
        return e;
    }

    void writeStore(const QByteArray &bytes)
    {
        // Written where TempFolderPath places the store for the test folder; Truncate drops any
        // longer earlier content.
        QFile file(TempFolderPath(m_tmp.path()) + u"Kurlar.INI"_s);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write fails the test here, not later when the figures are read.
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // One folder for the whole run. It is declared first, so it is destroyed after the server and
    // the form.
    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
};

QTEST_MAIN(TestComparisonWindow)
#include "tst_comparisonwindow.moc"
