/*
 * Builds a separate top-level window that compares the currency sources for one chosen currency
 * and amount, from a snapshot of the rate store. The currency box and the amount field both
 * trigger recompute. Recompute hands the quotes read from the held snapshot to Compare::Compare,
 * gives the result to the ComparisonModel and rewrites the summary label. Refresh reads the store
 * again and then recomputes. A ComparisonSortModel sits between the model and the table, and the
 * sort chooser and the header's sort indicator are kept in step both ways. Each show, and each
 * ratesStored for a currency source while the window is visible, triggers a refresh;
 * OpenComparisonWindow reuses the one window parented to the main form.
 */
#include "gui/compare/ComparisonWindow.h"

#include "gui/compare/ComparisonModel.h"
#include "gui/access/ComboValue.h"
#include "gui/window/Accessibility.h"
#include "gui/window/FormMain.h"
#include "core/compare/Comparison.h"
#include "core/sources/Sources.h"
#include "core/util/Win1254.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPoint>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The currency row selected when the window is built. Items are added in row order starting at 0,
// so this value is both the combo index and the row.
constexpr int UsdRow = 1;

// The accessible description is set only when one is given, so calls that leave out the empty
// default do not overwrite an existing description.
void name(QWidget *w, const QString &objectName, const QString &accessible, const QString &description = {})
{
    w->setObjectName(objectName);
    w->setAccessibleName(accessible);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
}

// Turns the result's source ids into their captions, kept in the given order and joined with a
// comma and a space, for the summary line.
QString joinCaptions(const QStringList &ids)
{
    QStringList captions;
    for (const QString &id : ids)
        captions << Sources::At(Sources::IndexOfId(id)).caption.toString();
    return captions.join(QStringLiteral(", "));
}

} // namespace

// The store path is a callable asked at every refresh, not a string copied now, so it follows the
// form's environment at read time. The lambda holds the form by reference, which stays valid
// because the form is the window's parent and outlives it.
TComparisonWindow::TComparisonWindow(TFormMain &form)
    : QWidget(&form, Qt::Window)
    , m_storePath([&form] { return form.environment().storePath(); })
{
    setObjectName(QStringLiteral("FormKarsilastirma"));
    setWindowTitle(QStringLiteral("Karşılaştırma"));
    setAccessibleName(QStringLiteral("Karşılaştırma"));
    resize(1080, 400);

    m_currency = new QComboBox(this);
    name(m_currency, QStringLiteral("ParaBirimi1"), QStringLiteral("Para birimi"));
    // Each item's data is its row number, and recompute reads the row from that data rather than
    // from the combo index.
    for (int row = 0; row < Sources::RowCount; ++row) {
        const Sources::Currency &c = Sources::RowCurrencies()[std::size_t(row)];
        // The banks' own names are the Turkish ones.
        m_currency->addItem(QStringLiteral("%1 (%2)").arg(FromWin1254(c.bankName), c.code), row);
    }
    m_currency->setCurrentIndex(UsdRow);
    auto *currencyLabel = new QLabel(QStringLiteral("&Para birimi:"), this);
    currencyLabel->setObjectName(QStringLiteral("ParaBirimiEtiketi1"));
    currencyLabel->setBuddy(m_currency);
    SpeakComboValue(m_currency);

    m_amount = new QLineEdit(QStringLiteral("1000"), this);
    name(m_amount, QStringLiteral("Tutar1"), QStringLiteral("Tutar"),
         QStringLiteral("Alınacak döviz miktarı; ondalık için virgül kullanılabilir"));
    m_amount->setPlaceholderText(QStringLiteral("örn. 1000 veya 2,5"));
    m_amount->setMaximumWidth(160);
    auto *amountLabel = new QLabel(QStringLiteral("&Tutar:"), this);
    amountLabel->setObjectName(QStringLiteral("TutarEtiketi1"));
    amountLabel->setBuddy(m_amount);

    m_model = new ComparisonModel(this);
    m_model->setObjectName(QStringLiteral("KarsilastirmaModeli1"));
    m_sorted = new ComparisonSortModel(this);
    m_sorted->setObjectName(QStringLiteral("KarsilastirmaSiralama1"));
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(ComparisonModel::SortRole);

    // The header sorts by a click; this chooser does the same from the keyboard.
    m_sort = new QComboBox(this);
    name(m_sort, QStringLiteral("Siralama1"), QStringLiteral("Sıralama"));
    // Each chooser item carries a (column, order) pair in a QPoint; x of -1 means source order,
    // which sortByColumn(-1) restores in the proxy. With the nine columns before MarksColumn,
    // column c ascending is item 1+2c and descending is 2+2c; for example SellColumn (2)
    // descending is item 6, out of 19 items.
    m_sort->addItem(QStringLiteral("Kaynak sırası"), QVariant::fromValue(QPoint(-1, Qt::AscendingOrder)));
    for (int column = 0; column < ComparisonModel::MarksColumn; ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        m_sort->addItem(title + QStringLiteral(", artan"), QVariant::fromValue(QPoint(column, Qt::AscendingOrder)));
        m_sort->addItem(title + QStringLiteral(", azalan"), QVariant::fromValue(QPoint(column, Qt::DescendingOrder)));
    }
    auto *sortLabel = new QLabel(QStringLiteral("Sıra&la:"), this);
    sortLabel->setObjectName(QStringLiteral("SiralamaEtiketi1"));
    sortLabel->setBuddy(m_sort);
    SpeakComboValue(m_sort);

    m_table = new QTableView(this);
    name(m_table, QStringLiteral("KurTablosu1"), QStringLiteral("Karşılaştırma tablosu"),
         QStringLiteral("Kaynakların alış ve satış kurları; sütun başlığına tıklayarak ya da Sırala kutusuyla sıralanır"));
    m_table->setModel(m_sorted);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->verticalHeader()->hide();
    // All twelve sources on one page, each on one line.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setObjectName(QStringLiteral("KurTablosuBaslik1"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Source order until the user picks a column.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);

    m_summary = new QLabel(this);
    name(m_summary, QStringLiteral("Ozet1"), QStringLiteral("Özet"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A Tab stop, read as its text: the answer the window is opened for.
    m_summary->setFocusPolicy(Qt::TabFocus);

    m_copy = new QPushButton(QStringLiteral("&Kopyala"), this);
    name(m_copy, QStringLiteral("Kopyala1"), QStringLiteral("Kopyala"),
         QStringLiteral("Tabloyu sekmeyle ayrılmış metin olarak panoya kopyalar (Ctrl+C)"));
    m_close = new QPushButton(QStringLiteral("Kapat"), this);
    name(m_close, QStringLiteral("Kapat1"), QStringLiteral("Kapat"), QStringLiteral("Pencereyi kapatır (Esc)"));

    auto *top = new QHBoxLayout;
    top->addWidget(currencyLabel);
    top->addWidget(m_currency);
    top->addSpacing(16);
    top->addWidget(amountLabel);
    top->addWidget(m_amount);
    top->addSpacing(16);
    top->addWidget(sortLabel);
    top->addWidget(m_sort);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_copy);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // Tab follows the layout's reading order, top row first, then table, summary and the two
    // buttons.
    setTabOrder(m_currency, m_amount);
    setTabOrder(m_amount, m_sort);
    setTabOrder(m_sort, m_table);
    setTabOrder(m_table, m_summary);
    setTabOrder(m_summary, m_copy);
    setTabOrder(m_copy, m_close);

    // Recompute works from the snapshot already held, so switching currency or typing each
    // character does not read the store again.
    connect(m_currency, &QComboBox::currentIndexChanged, this, &TComparisonWindow::recompute);
    connect(m_amount, &QLineEdit::textChanged, this, &TComparisonWindow::recompute);
    connect(m_copy, &QPushButton::clicked, this, &TComparisonWindow::copyTable);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto *enter = new TEnterPresses(this);
    enter->add(m_copy);
    enter->add(m_close);
    // sortByColumn moves the header's indicator, which fires the handler below; that handler
    // selects this same item under a signal blocker, so the two never call each other in a loop.
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] {
        const QPoint by = m_sort->currentData().toPoint();
        m_table->sortByColumn(by.x(), Qt::SortOrder(by.y()));
    });
    // A click on the header shows in the chooser.
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // An indicator of -1, or one on the Marks column or beyond (columns with no chooser item),
        // maps to the source-order item. findData returns -1 when nothing matches, and std::max
        // turns that into item 0. The blocker stops this selection from sorting the table a second
        // time.
        const int index = m_sort->findData(QVariant::fromValue(column < 0 || column >= ComparisonModel::MarksColumn
                                                                   ? QPoint(-1, Qt::AscendingOrder)
                                                                   : QPoint(column, order)));
        const QSignalBlocker block(m_sort);
        m_sort->setCurrentIndex(std::max(0, index));
    });
    // The amount box keeps Ctrl+C for its own text; everywhere else it copies the table.
    auto *copyKey = new QShortcut(QKeySequence::Copy, this);
    copyKey->setObjectName(QStringLiteral("KopyalaKisayolu1"));
    connect(copyKey, &QShortcut::activated, this, &TComparisonWindow::copyTable);

    // Only stores for sources below CurrencySourceCount can change this table. A hidden window is
    // skipped because its next show refreshes anyway.
    connect(&form, &TFormMain::ratesStored, this, [this](int source) {
        if (source < Sources::CurrencySourceCount && isVisible())
            refresh();
    });
}

// Every show reads the store again, the first one included, so the window is never built with
// rates read earlier.
void TComparisonWindow::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

void TComparisonWindow::keyPressEvent(QKeyEvent *event)
{
    // As a dialog does: Esc closes unless the control with the focus used it (an open list).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The path callable runs inside the try, so failing to get the path is reported the same way as
// failing to read the store. On either failure the snapshot is reset to empty, so stale figures
// are never shown beside the error.
void TComparisonWindow::refresh()
{
    // A store that cannot be read shows an empty comparison and why; nothing is written.
    try {
        m_store = RateStore(m_storePath()).Snapshot();
        m_storeError.clear();
    } catch (const std::exception &e) {
        m_store = {};
        m_storeError = QString::fromUtf8(e.what());
    }
    recompute();
}

void TComparisonWindow::recompute()
{
    // The same date goes to both Compare and the model, so the result's age marks and the model's
    // cells are judged against one day even across midnight.
    const int row = m_currency->currentData().toInt();
    const QString amountText = m_amount->text().trimmed();
    const std::optional<double> amount = Compare::ParseAmount(amountText);
    const QDate today = QDate::currentDate();
    m_model->setResult(Compare::Compare(Compare::ReadQuotes(m_store, row), row, amount, today), today);
    // Widths follow the new contents, which change with the currency and the amount.
    m_table->resizeColumnsToContents();

    const Compare::Result &result = m_model->result();
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QStringList lines;
    // Only one of these three lines appears: a store error takes precedence over an empty store,
    // and only a readable, non-empty store gives the best-rate line.
    if (!m_storeError.isEmpty())
        lines << QStringLiteral("Kur deposu okunamadı: %1").arg(m_storeError);
    else if (result.cheapestIds.isEmpty() && result.dearestIds.isEmpty())
        lines << QStringLiteral("Saklanmış kur yok: önce ana penceredeki \"Güncelle\" düğmeleriyle kurları alın.");
    else {
        QStringList parts;
        // Each half appears only when its value exists. The halves are joined with " · ", so a
        // store holding only sell or only buy figures still gives one line.
        if (result.lowestSell)
            parts << QStringLiteral("En ucuz alış: %1 (%2 TL)")
                         .arg(joinCaptions(result.cheapestIds), turkish.toString(*result.lowestSell, 'f', 4));
        if (result.highestBuy)
            parts << QStringLiteral("En iyi satış: %1 (%2 TL)")
                         .arg(joinCaptions(result.dearestIds), turkish.toString(*result.highestBuy, 'f', 4));
        lines << parts.join(QStringLiteral(" · "));
    }
    // An empty box is not an error. Only text that ParseAmount rejects adds this line, and it is
    // added after whichever line the store gave.
    if (!amountText.isEmpty() && !amount)
        lines << QStringLiteral("Tutar okunamadı: \"%1\"").arg(amountText);
    m_summary->setText(lines.join(u'\n'));
    // For speech, lines are joined with ". " and each " · " also becomes ". ". For example, "A ·
    // B" over "C" is read as "Özet: A. B. C".
    m_summary->setAccessibleName(QStringLiteral("Özet: ") + lines.join(QStringLiteral(". ")).replace(QStringLiteral(" · "), QStringLiteral(". ")));
    m_amount->setAccessibleDescription(amount || amountText.isEmpty()
                                           ? QStringLiteral("Alınacak döviz miktarı; ondalık için virgül kullanılabilir")
                                           : QStringLiteral("Tutar okunamadı"));
}

// The rows come from the proxy, so the copy follows the order shown on screen. Each cell uses
// CopyRole, and the header uses the display text. There is one header line plus one line per row,
// and every line, the last included, ends in a newline.
QString TComparisonWindow::tableText() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < m_sorted->columnCount(); ++c)
        header << m_sorted->headerData(c, Qt::Horizontal).toString();
    lines << header.join(u'\t');
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_sorted->columnCount(); ++c)
            cells << m_sorted->index(r, c).data(ComparisonModel::CopyRole).toString();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

// Both the Copy button and the Ctrl+C shortcut end here. After setting the clipboard, it reports
// the copy through Announce.
void TComparisonWindow::copyTable()
{
    QApplication::clipboard()->setText(tableText());
    Announce(this, QStringLiteral("Tablo panoya kopyalandı."));
}

// A direct child of the form of this type means the window was built before. Close on a QWidget
// without Qt::WA_DeleteOnClose only hides it, and the constructor sets no such attribute, so a
// closed window is found again and reused here.
TComparisonWindow *OpenComparisonWindow(TFormMain &form)
{
    auto *window = form.findChild<TComparisonWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new TComparisonWindow(form);
    // Shown already: the store may have changed meanwhile (the command line writes it too).
    if (window->isVisible())
        window->refresh();
    // On a hidden window, show() delivers a show event whose handler refreshes. On a visible one
    // it delivers none, hence the explicit refresh above.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// If the form has no action with this object name, nothing is connected and the menu item does
// nothing. The form is the connection's context, so the lambda's reference to it cannot outlive
// it.
void InstallComparisonWindow(TFormMain &form)
{
    if (auto *action = form.findChild<QAction *>(QStringLiteral("Karsilastirma1")))
        QObject::connect(action, &QAction::triggered, &form, [&form] { OpenComparisonWindow(form); });
}
