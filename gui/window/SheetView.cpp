/*
 * Binds a sheet's widgets, once the sheet is built, to its model in both directions. Each
 * constructor looks every control up by name once and copies the model's current state onto it. It
 * then connects the model's change signals to the show methods, and the widgets' edits and presses
 * to the model's setters and requests. Each view is a child of its sheet's widget, so its
 * connections end with that sheet. runStarted and runEnded bracket a run of a rate or gold sheet
 * with the same busy panel.
 */
#include "gui/window/SheetView.h"

#include "gui/calc/AmountKeyFilter.h"
#include "gui/model/FuelModel.h"
#include "gui/model/SourceModel.h"
#include "gui/window/ControlTables.h"
#include "gui/window/FormMain.h"
#include "gui/window/ImageList.h"
#include "gui/window/Widgets.h"
#include "core/sources/Sources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>

#include <utility>

namespace {

// Rows sort by the system's locale-aware comparison, not by code points.
class TFuelItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A detached item compares by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

} // namespace

SourceSheetView::SourceSheetView(TFormMain &form, SourceModel &model)
    : QObject(form.control(ControlsOf(model.source()).sheet))
    , m_model(model)
{
    const int source = model.source();
    const SourceControls &names = ControlsOf(source);
    for (std::size_t r = 0; r < m_sell.size(); ++r) {
        m_sell[r] = form.control<TImageEdit>(names.sellBoxes[r]);
        m_buy[r] = form.control<TImageEdit>(names.buyBoxes[r]);
    }
    m_stamp = form.control<QLabel>(names.stampLabel);
    m_failure = form.control<QLabel>(FailureLineName(source));
    m_update = form.control<QAbstractButton>(names.updateButton);

    showRows();
    m_stamp->setText(model.stamp());
    m_failure->setText(model.failure());
    // A run started while the sheet was not built is still on.
    m_update->setEnabled(!model.busy());
    connect(&model, &SourceModel::rowsChanged, this, &SourceSheetView::showRows);
    connect(&model, &SourceModel::stampChanged, this, [this] { m_stamp->setText(m_model.stamp()); });
    connect(&model, &SourceModel::failureChanged, this, [this] { m_failure->setText(m_model.failure()); });
    connect(m_update, &QAbstractButton::clicked, this, [this] { m_model.askUpdate(); });

    // A valid date in the model goes to the date box. Otherwise the model takes the box's own
    // date, so both agree before the box's changes are connected.
    if (Sources::At(source).kind == Sources::PageKind::Bulletin) {
        auto *date = form.control<QDateEdit>("tarih");
        if (model.bulletinDate().isValid())
            date->setDate(model.bulletinDate());
        model.setBulletinDate(date->date());
        connect(date, &QDateEdit::dateChanged, this, [this](QDate d) { m_model.setBulletinDate(d); });
        // An automatic update moves the window's own date on to the current bulletin.
        connect(&model, &SourceModel::bulletinDateChanged, date, [this, date] { date->setDate(m_model.bulletinDate()); });
    }
    // Only sources numbered below CurrencySourceCount have a calculator. Others return here with
    // the calculator pointers left null.
    if (source >= Sources::CurrencySourceCount)
        return;

    const CurrencyTabControls &tab = CurrencyTabTable()[std::size_t(source)];
    m_amount = form.control<QLineEdit>(tab.amountEdit);
    m_base = form.control<TRadioGroup>(tab.currencyGroup);
    m_decimals = form.control<TRadioGroup>(tab.decimalsGroup);
    for (std::size_t i = 0; i < m_results.size(); ++i)
        m_results[i] = form.control<TImageEdit>(tab.resultBoxes[i]);
    showChoices();
    // Until a calculation has run, the result boxes keep what they show.
    if (model.calculated())
        showResults();
    connect(&model, &SourceModel::choicesChanged, this, &SourceSheetView::showChoices);
    connect(&model, &SourceModel::resultsChanged, this, &SourceSheetView::showResults);

    // Typing only stores the amount. A calculation is asked for by the button, by a choice
    // clicked, or through the key filter's callback.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setAmount(text); });
    // itemClicked comes only from the user, so showChoices setting the index does not ask for
    // another calculation.
    connect(m_base, &TRadioGroup::itemClicked, this, [this] {
        m_model.setBase(m_base->itemIndex());
        m_model.askCalculation();
    });
    connect(m_decimals, &TRadioGroup::itemClicked, this, [this] {
        m_model.setDecimals(m_decimals->itemIndex());
        m_model.askCalculation();
    });
    connect(form.control<QAbstractButton>(tab.calcButton), &QAbstractButton::clicked, this,
            [this] { m_model.askCalculation(); });
    new AmountKeyFilter(m_amount, [this] { m_model.askCalculation(); });
}

void SourceSheetView::runStarted(QWidget *busyPanel)
{
    // The focus moves to the panel before the button is disabled, while the button still has it.
    m_focusBack = m_update->hasFocus();
    if (m_focusBack)
        busyPanel->setFocus(Qt::OtherFocusReason);
    m_update->setEnabled(false);
}

void SourceSheetView::runEnded(QWidget *busyPanel)
{
    m_update->setEnabled(true);
    // std::exchange clears the flag as it reads it, so a second runEnded without a runStarted
    // moves no focus.
    if (std::exchange(m_focusBack, false) && busyPanel->hasFocus())
        m_update->setFocus(Qt::OtherFocusReason);
    // The figures are painted now, not after whatever the event loop has queued.
    for (std::size_t r = 0; r < m_sell.size(); ++r) {
        m_sell[r]->repaint();
        m_buy[r]->repaint();
    }
}

void SourceSheetView::showRows()
{
    for (std::size_t r = 0; r < m_sell.size(); ++r) {
        const SourceModel::Row &row = m_model.rows()[r];
        // Both boxes of a row show the same trend picture.
        const int picture = ImageList::TrendPicture(row.trend);
        m_sell[r]->setText(row.sell);
        m_buy[r]->setText(row.buy);
        m_sell[r]->setRightImage(picture);
        m_buy[r]->setRightImage(picture);
    }
}

void SourceSheetView::showChoices()
{
    // setText clears the undo history and moves the cursor to the end, so the box is only
    // rewritten when its text differs from the model's, as it does while the user types.
    if (m_amount->text() != m_model.amount())
        m_amount->setText(m_model.amount());
    // An index with no button, such as −1 for nothing chosen, unchecks every item.
    m_base->setItemIndex(m_model.base());
    m_decimals->setItemIndex(m_model.decimals());
}

void SourceSheetView::showResults()
{
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        m_results[i]->setText(m_model.results()[i]);
        // The result box in the base currency's position is greyed. With base 2, box 2 is disabled
        // and the others enabled.
        m_results[i]->setEnabled(m_model.base() != int(i));
    }
}

FuelSheetView::FuelSheetView(TFormMain &form, FuelModel &model)
    : QObject(form.control(FuelSheetControls().sheet))
    , m_model(model)
    , m_city(form.control<QComboBox>(FuelSheetControls().cities))
    , m_update(form.control<QAbstractButton>(FuelSheetControls().updateButton))
    , m_list(form.control<QTreeWidget>(FuelSheetControls().list))
{
    // The model's city is set before currentIndexChanged is connected, so this start does not
    // write back to the model.
    m_city->setCurrentIndex(model.city());
    showRows();
    if (!model.description().isEmpty())
        m_list->setAccessibleDescription(model.description());
    m_update->setEnabled(!model.busy());
    connect(m_city, &QComboBox::currentIndexChanged, this, [this](int city) { m_model.setCity(city); });
    connect(m_update, &QAbstractButton::clicked, this, [this] { m_model.askUpdate(); });
    connect(&model, &FuelModel::rowsChanged, this, &FuelSheetView::showRows);
    connect(&model, &FuelModel::descriptionChanged, this,
            [this] { m_list->setAccessibleDescription(m_model.description()); });
    // Unlike a rate sheet, the fuel sheet's button follows the model's busy signal directly.
    connect(&model, &FuelModel::busyChanged, this, [this](bool busy) { m_update->setEnabled(!busy); });
}

void FuelSheetView::showRows()
{
    // clear deletes the old items; no rows leaves the list empty.
    m_list->clear();
    const QList<FuelRow> &rows = m_model.rows();
    if (rows.isEmpty())
        return;
    // Added unsorted and sorted once: a sorted insert per row is quadratic.
    const bool sorting = m_list->isSortingEnabled();
    m_list->setSortingEnabled(false);
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const FuelRow &row : rows)
        items.append(new TFuelItem(QStringList{row.title, row.description}));
    m_list->addTopLevelItems(items);
    // Turning sorting back on sorts by the current sort column. Otherwise the list is sorted once
    // by the first column, ascending.
    if (sorting)
        m_list->setSortingEnabled(true);
    else
        m_list->sortItems(0, Qt::AscendingOrder);
}
