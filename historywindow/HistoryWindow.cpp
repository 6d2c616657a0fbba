/*
 * A top-level window charting the stored buy and sell figures of one source and item over a chosen
 * time range. A source change refills the item list; every choice calls reload, which reads the
 * whole series from the History, then applyRange, which cuts it to the range, feeds the two line
 * series and axes and fills the spoken labels, or shows a message page instead. m_shown is the cut
 * series that keyboard stepping, the mouse readout and the CSV export index into, and m_step is
 * the point last stepped to. Reading happens only while visible, on showing and on each
 * activation; the backfill dialog is made once, kept, and a finished fill triggers a reload.
 */
#include "historywindow/HistoryWindow.h"

#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"
#include "gui/access/ComboValue.h"
#include "gui/desktop/MessageBox.h"
#include "gui/window/Accessibility.h"
#include "historywindow/BackfillDialog.h"
#include "historywindow/HistoryCsv.h"
#include "historywindow/Thinning.h"

#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFont>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by item row; it has RowCount entries, so any row from 0 to RowCount - 1 has a name.
const char16_t *const CurrencyNames[Sources::RowCount] = {
    u"Euro", u"ABD Doları", u"Suudi Arabistan Riyali", u"İngiliz Sterlini", u"Japon Yeni", u"İsviçre Frangı",
    u"Kanada Doları", u"Norveç Kronu", u"Avustralya Doları", u"Danimarka Kronu", u"İsveç Kronu",
};

// One range button: its range, object name, visible text and the longer phrase used as its
// accessible name and in the summary.
struct RangeButton
{
    HistoryWindow::Range range;
    const char *name;
    const char16_t *text;
    const char16_t *spoken;
};
// In button order; int(range) is each button's id in the group, and idClicked turns the id back
// into a Range.
const RangeButton RangeButtons[] = {
    {HistoryWindow::Range::Day, "aralikGun", u"1 gün", u"Son bir gün"},
    {HistoryWindow::Range::Week, "aralikHafta", u"1 hafta", u"Son bir hafta"},
    {HistoryWindow::Range::Month, "aralikAy", u"1 ay", u"Son bir ay"},
    {HistoryWindow::Range::Year, "aralikYil", u"1 yıl", u"Son bir yıl"},
    {HistoryWindow::Range::All, "aralikTumu", u"tümü", u"Bütün kayıtlar"},
};

// About one slice per pixel column of the chart at the window's size.
constexpr qsizetype ChartSlices = 400;

// Stored figures use a point as decimal separator; text that does not parse becomes NaN, which
// applyRange leaves out.
double valueOf(const QString &stored)
{
    return ParseNumber(stored, u'.').value_or(std::numeric_limits<double>::quiet_NaN());
}

// Local time to the minute, for the labels and the pointer readout.
QString timeText(const QDateTime &stamp)
{
    return stamp.toLocalTime().toString(u"dd.MM.yyyy HH:mm");
}

// Sets the object name, and the accessible name only when one is given, and returns the widget so
// it can be used in place.
template<class W>
W *named(W *widget, const char *name, const QString &spoken = {})
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!spoken.isEmpty())
        widget->setAccessibleName(spoken);
    return widget;
}

// A label whose text a screen reader reads as its name too; a Tab stop only while it
// says something.
void setSpokenText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

// The range's spoken phrase in lower case, for the middle of the summary sentence; empty for a
// range not in the table.
QString rangeWords(HistoryWindow::Range range)
{
    for (const RangeButton &r : RangeButtons) {
        if (r.range == range)
            return QString::fromUtf16(r.spoken).toLower();
    }
    return {};
}

// The chart view's description whenever no point has been stepped to; stepTo replaces it and
// applyRange restores it.
constexpr const char16_t *ChartHint = u"Sol ve sağ oklar kayıtlar arasında gezer, Home ilk, End son kayda gider";

} // namespace

// The History is opened from the member path, since the parameter has already been moved into
// m_environment.
HistoryWindow::HistoryWindow(WindowEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window), m_environment(std::move(environment)),
      m_history(std::make_unique<History>(m_environment.historyPath))
{
    setObjectName(QStringLiteral("GecmisPenceresi"));
    setWindowTitle(QStringLiteral("Geçmiş"));
    setAccessibleName(QStringLiteral("Geçmiş"));
    resize(820, 560);

    auto *layout = new QVBoxLayout(this);

    auto *choosers = new QHBoxLayout;
    auto *sourceLabel = named(new QLabel(QStringLiteral("&Kaynak:"), this), "kaynakEtiketi");
    m_source = named(new QComboBox(this), "kaynakSecimi", QStringLiteral("Kaynak"));
    // One entry per source, in Sources::All order, so the combo index is the source number used by
    // the History and fileStem.
    for (const Sources::Source &source : Sources::All())
        m_source->addItem(source.caption.toString());
    sourceLabel->setBuddy(m_source);
    auto *itemLabel = named(new QLabel(QStringLiteral("K&alem:"), this), "kalemEtiketi");
    m_item = named(new QComboBox(this), "kalemSecimi", QStringLiteral("Döviz ya da altın türü"));
    itemLabel->setBuddy(m_item);
    choosers->addWidget(sourceLabel);
    choosers->addWidget(m_source, 1);
    choosers->addSpacing(12);
    choosers->addWidget(itemLabel);
    choosers->addWidget(m_item, 1);
    layout->addLayout(choosers);

    auto *ranges = new QHBoxLayout;
    // A QButtonGroup is exclusive by default, so checking one range unchecks the others.
    m_ranges = new QButtonGroup(this);
    m_ranges->setObjectName(QStringLiteral("araliklar"));
    for (const RangeButton &r : RangeButtons) {
        auto *button = named(new QPushButton(QString::fromUtf16(r.text), this), r.name, QString::fromUtf16(r.spoken));
        button->setCheckable(true);
        button->setChecked(r.range == m_range);
        m_ranges->addButton(button, int(r.range));
        ranges->addWidget(button);
    }
    ranges->addStretch(1);
    layout->addLayout(ranges);

    // The series and axes are parented to the chart, and the chart view takes ownership of the
    // chart.
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("grafik"));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setLocalizeNumbers(true);
    m_chart->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Redrawn at every range change; the animation would only delay the figures.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_buy = new QLineSeries(m_chart);
    m_buy->setName(QStringLiteral("Alış"));
    m_sell = new QLineSeries(m_chart);
    m_sell->setName(QStringLiteral("Satış"));
    m_chart->addSeries(m_buy);
    m_chart->addSeries(m_sell);
    // Values on this axis are milliseconds since the epoch, matching the x values applyRange gives
    // the points.
    m_time = new QDateTimeAxis(m_chart);
    m_time->setTickCount(6);
    m_value = new QValueAxis(m_chart);
    m_value->setLabelFormat(QStringLiteral("%.4f"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_value, Qt::AlignLeft);
    for (QLineSeries *series : {m_buy, m_sell}) {
        series->attachAxis(m_time);
        series->attachAxis(m_value);
    }

    m_stack = named(new QStackedWidget(this), "grafikAlani");
    // The stack shows either this view or the m_empty message, never both.
    m_view = named(new QChartView(m_chart, m_stack), "grafikGorunumu", QStringLiteral("Alış ve satış grafiği"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // Tracking on the viewport delivers mouse moves with no button held, which showPointer needs.
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    // The viewport filter reads mouse moves; the view filter below reads the arrow, Home and End
    // keys.
    m_view->viewport()->installEventFilter(this);
    // The points one by one from the keyboard, each said as the view's description.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setAccessibleDescription(QString::fromUtf16(ChartHint));
    m_view->installEventFilter(this);
    m_empty = named(new QLabel(m_stack), "bosGecmis");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_summary = named(new QLabel(this), "gecmisOzeti");
    m_summary->setWordWrap(true);
    m_pointer = named(new QLabel(this), "imlecDegeri");
    m_lowest = named(new QLabel(this), "enDusuk");
    m_highest = named(new QLabel(this), "enYuksek");
    m_last = named(new QLabel(this), "sonDeger");
    for (QLabel *label : {m_summary, m_pointer, m_lowest, m_highest, m_last}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFocusPolicy(Qt::NoFocus); // a screen reader user tabs to the figures, once there are some
        layout->addWidget(label);
    }

    auto *buttons = new QHBoxLayout;
    auto *csv = named(new QPushButton(QStringLiteral("CSV olarak kaydet"), this), "csvKaydet");
    auto *png = named(new QPushButton(QStringLiteral("PNG olarak kaydet"), this), "pngKaydet");
    auto *past = named(new QPushButton(QStringLiteral("Geçmiş bültenler…"), this), "gecmisBultenler",
                       QStringLiteral("Geçmiş bültenler"));
    auto *close = named(new QPushButton(QStringLiteral("Kapat"), this), "kapat");
    m_csvButton = csv;
    m_pngButton = png;
    buttons->addWidget(csv);
    buttons->addWidget(png);
    buttons->addWidget(past);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    auto *escape = new QAction(this);
    escape->setObjectName(QStringLiteral("kapatKisayolu"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(escape);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Every range button and every bottom button is registered with it.
    auto *enter = new TEnterPresses(this);
    for (QAbstractButton *button : m_ranges->buttons())
        enter->add(button);
    for (QPushButton *button : {csv, png, past, close})
        enter->add(button);
    connect(csv, &QPushButton::clicked, this, &HistoryWindow::saveCsv);
    connect(png, &QPushButton::clicked, this, &HistoryWindow::savePng);
    connect(past, &QPushButton::clicked, this, &HistoryWindow::openBackfill);
    connect(m_ranges, &QButtonGroup::idClicked, this, [this](int id) { setRange(Range(id)); });
    // A new source changes the item list, so items are refilled before the reload reads the
    // series.
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] {
        fillItems();
        reload();
    });
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // Fills the items once at start; nothing is read until the window is shown.
    fillItems();
    SpeakComboValue(m_source);
    SpeakComboValue(m_item);
}

HistoryWindow::~HistoryWindow()
{
    // The dialog's worker ends before the window's parts go.
    delete m_backfill;
}

// Rebuilds the item list for the current source and keeps the row, so switching between gold and a
// currency source stays on the same row number.
void HistoryWindow::fillItems()
{
    // Blocked so clearing and adding items do not fire currentIndexChanged and a reload for each.
    const QSignalBlocker block(m_item);
    // currentIndex is -1 while the list is empty, as on the first call; that becomes row 0.
    const int row = std::max(0, m_item->currentIndex());
    m_item->clear();
    const bool gold = m_source->currentIndex() == Sources::Gold;
    for (int r = 0; r < Sources::RowCount; ++r) {
        if (gold)
            m_item->addItem(Sources::GoldKinds()[std::size_t(r)].spoken.toString());
        else
            m_item->addItem(Sources::RowCurrencies()[std::size_t(r)].code.toString() + QStringLiteral(" – ")
                            + QString::fromUtf16(CurrencyNames[r]));
    }
    // Both lists have RowCount rows, so the kept row is always in range.
    m_item->setCurrentIndex(row);
}

// Selects a source and item from outside with both signals blocked, clamped into range, then
// reloads once.
void HistoryWindow::choose(int source, int row)
{
    {
        const QSignalBlocker blockSource(m_source);
        m_source->setCurrentIndex(std::clamp(source, 0, Sources::Count - 1));
        fillItems();
        const QSignalBlocker blockItem(m_item);
        m_item->setCurrentIndex(std::clamp(row, 0, Sources::RowCount - 1));
    }
    // Called by hand because the blocked signal did not report the change.
    ComboValueChanged(m_source);
    reload();
}

// Checks the matching button, since the range can be set from outside as well as from a click, and
// recuts the current series without rereading the history.
void HistoryWindow::setRange(Range range)
{
    m_range = range;
    if (QAbstractButton *button = m_ranges->button(int(range)))
        button->setChecked(true);
    applyRange();
}

// Reads the whole series of the chosen source and item and hands it to applyRange; an unreadable
// history shows its reason instead.
void HistoryWindow::reload()
{
    // A hidden window reads nothing; showing it reads.
    if (!isVisible())
        return;
    const std::optional<QList<History::Point>> series = m_history->Series(m_source->currentIndex(), m_item->currentIndex());
    m_series = series.value_or(QList<History::Point>());
    // No value means the history could not be read, as opposed to an empty series; m_shown is
    // cleared so stepping and the pointer do nothing.
    if (!series) {
        m_shown.clear();
        showEmpty(QStringLiteral("Geçmiş okunamadı: %1.").arg(m_history->status().reason));
        emit shown();
        return;
    }
    applyRange();
}

// Cuts m_series to the range ending at its newest point, charts it and writes the summary, lowest,
// highest and last labels.
void HistoryWindow::applyRange()
{
    m_shown.clear();
    m_shownBuy.clear();
    m_shownSell.clear();
    // -1 means no point stepped to, so the next Left goes to the last point and Right to the
    // first.
    m_step = -1;
    setSpokenText(m_pointer, {});
    // Set again only when it differs: every setting is spoken while the chart has the focus.
    if (m_view->accessibleDescription() != QString::fromUtf16(ChartHint))
        m_view->setAccessibleDescription(QString::fromUtf16(ChartHint));
    if (m_series.isEmpty()) {
        showEmpty(QStringLiteral("%1, %2 için geçmişte henüz kayıt yok. Kurlar güncellendikçe burada birikir.")
                      .arg(m_source->currentText(), itemText()));
        emit shown();
        return;
    }

    // Ranges end at the newest figure: a source not updated for a while still shows its last days.
    const QDateTime newest = m_series.last().stamp;
    QDateTime from;
    switch (m_range) {
    // Example: newest 10 March 14:00 with Week gives from 3 March 14:00, and the first point at or
    // after that moment starts the cut.
    case Range::Day: from = newest.addDays(-1); break;
    case Range::Week: from = newest.addDays(-7); break;
    case Range::Month: from = newest.addMonths(-1); break;
    case Range::Year: from = newest.addYears(-1); break;
    case Range::All: break;
    }
    const auto first = from.isValid()
                           ? std::lower_bound(m_series.cbegin(), m_series.cend(), from,
                                              [](const History::Point &p, const QDateTime &t) { return p.stamp < t; })
                           : m_series.cbegin();
    m_shown = QList<History::Point>(first, m_series.cend());

    QList<QPointF> buyPoints, sellPoints;
    buyPoints.reserve(m_shown.size());
    sellPoints.reserve(m_shown.size());
    const History::Point *low[2] = {nullptr, nullptr};
    const History::Point *high[2] = {nullptr, nullptr};
    double lowValue[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double highValue[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Low and high pointers point into m_shown and are used only before this method returns.
    for (const History::Point &p : std::as_const(m_shown)) {
        const double x = double(p.stamp.toMSecsSinceEpoch());
        // The NaN values are kept in m_shownBuy and m_shownSell, so both stay index-aligned with
        // m_shown.
        const double values[2] = {valueOf(p.buy), valueOf(p.sell)};
        m_shownBuy.append(values[0]);
        m_shownSell.append(values[1]);
        for (int side = 0; side < 2; ++side) {
            // A stored text that is not a number is left out of the chart, never read as 0.
            if (std::isnan(values[side]))
                continue;
            (side == 0 ? buyPoints : sellPoints).append(QPointF(x, values[side]));
            if (values[side] < lowValue[side]) {
                lowValue[side] = values[side];
                low[side] = &p;
            }
            if (values[side] > highValue[side]) {
                highValue[side] = values[side];
                high[side] = &p;
            }
        }
    }
    // Points exist but none has a readable figure on either side.
    if (buyPoints.isEmpty() && sellPoints.isEmpty()) {
        showEmpty(QStringLiteral("%1, %2 için kayıtlı rakamlar okunamıyor.").arg(m_source->currentText(), itemText()));
        emit shown();
        return;
    }

    // Emptied and the axes set first: every change of either lays the series out again.
    m_buy->clear();
    m_sell->clear();
    QDateTime start = m_shown.first().stamp, end = m_shown.last().stamp;
    // A single stamp would give an empty axis; an hour either side gives it width, a span of 7200
    // seconds.
    if (start == end) {
        start = start.addSecs(-3600);
        end = end.addSecs(3600);
    }
    m_time->setRange(start.toLocalTime(), end.toLocalTime());
    const qint64 span = start.secsTo(end);
    // Up to two days shows hours, up to 62 days day and month, longer spans add the year.
    m_time->setFormat(span <= 2 * 86400 ? QStringLiteral("dd.MM HH:mm")
                      : span <= 62 * 86400 ? QStringLiteral("dd.MM")
                                           : QStringLiteral("dd.MM.yyyy"));
    const double lowest = std::min(lowValue[0], lowValue[1]);
    const double highest = std::max(highValue[0], highValue[1]);
    // Example: lowest 34.10, highest 34.50 gives 0.02 and 0.0345, so a margin of 0.0345; the
    // second term keeps the axis open when all values are equal, and 1e-9 when they are all zero.
    const double margin = std::max((highest - lowest) * 0.05, std::abs(highest) * 0.001 + 1e-9);
    m_value->setRange(lowest - margin, highest + margin);
    m_value->applyNiceNumbers(); // ticks at round figures
    // Only the chart is thinned; m_shown keeps every point for stepping, the readout and the CSV.
    m_buy->replace(ThinnedForChart(buyPoints, ChartSlices));
    m_sell->replace(ThinnedForChart(sellPoints, ChartSlices));
    m_chart->setTitle(QStringLiteral("%1 · %2").arg(m_source->currentText(), itemText()));
    m_stack->setCurrentWidget(m_view);
    m_csvButton->setEnabled(true);
    m_pngButton->setEnabled(true);

    // A side with no readable value has no pointer and is said as "yok".
    const auto figure = [](const History::Point *p, bool buy) {
        return p ? QStringLiteral("%1 (%2)").arg(TurkishFigure(buy ? p->buy : p->sell), timeText(p->stamp))
                 : QStringLiteral("yok");
    };
    setSpokenText(m_lowest, QStringLiteral("En düşük: alış %1, satış %2").arg(figure(low[0], true), figure(low[1], false)));
    setSpokenText(m_highest,
                  QStringLiteral("En yüksek: alış %1, satış %2").arg(figure(high[0], true), figure(high[1], false)));
    setSpokenText(m_summary, QStringLiteral("%1, %2, %3: %4 kayıt, %5 ile %6 arası.")
                                 .arg(m_source->currentText(), itemText(), rangeWords(m_range))
                                 .arg(m_shown.size())
                                 .arg(timeText(m_shown.first().stamp), timeText(m_shown.last().stamp)));
    // The last point of the cut, which may hold unreadable text; it is shown as stored.
    const History::Point &last = m_shown.last();
    setSpokenText(m_last, QStringLiteral("Son: alış %1, satış %2 (%3)")
                              .arg(TurkishFigure(last.buy), TurkishFigure(last.sell), timeText(last.stamp)));
    emit shown();
}

// Switches to the message page, clears both series and the figure labels, and disables saving, so
// nothing is exported from an empty view.
void HistoryWindow::showEmpty(const QString &text)
{
    m_buy->clear();
    m_sell->clear();
    m_empty->setText(text);
    m_empty->setAccessibleName(text);
    m_stack->setCurrentWidget(m_empty);
    m_csvButton->setEnabled(false);
    m_pngButton->setEnabled(false);
    for (QLabel *label : {m_summary, m_lowest, m_highest, m_last})
        setSpokenText(label, {});
}

QString HistoryWindow::itemText() const
{
    return m_item->currentText();
}

// The suggested file name without extension: the source's id, then the gold kind's short name or
// the lowercased currency code.
QString HistoryWindow::fileStem() const
{
    const int source = m_source->currentIndex();
    const int row = m_item->currentIndex();
    const QString item = source == Sources::Gold ? Sources::GoldKinds()[std::size_t(row)].shortName.toString()
                                                 : Sources::RowCurrencies()[std::size_t(row)].code.toString().toLower();
    return QStringLiteral("gecmis-%1-%2").arg(Sources::At(source).id.toString(), item);
}

// Mouse moves on the viewport update the readout and still pass on; arrow, Home and End keys on
// the view move between shown points.
bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove)
        showPointer(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (watched == m_view && event->type() == QEvent::KeyPress && !m_shown.isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const qsizetype last = m_shown.size() - 1;
        qsizetype to = -1;
        switch (key->key()) {
        // From no step, Left starts at the last point and Right at the first; otherwise each moves
        // one point, stopping at the ends.
        case Qt::Key_Left: to = m_step < 0 ? last : std::max<qsizetype>(0, m_step - 1); break;
        case Qt::Key_Right: to = m_step < 0 ? 0 : std::min(last, m_step + 1); break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = last; break;
        default: break;
        }
        // Only keys without modifiers are taken, so combinations still reach the view.
        if (to >= 0 && key->modifiers() == Qt::NoModifier) {
            stepTo(to);
            // Consumed, so the view does not also act on the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A shown point from the keyboard: its figures in the pointer's line, and said.
void HistoryWindow::stepTo(qsizetype index)
{
    // Kept so the next arrow moves from here; applyRange resets it.
    m_step = index;
    const History::Point &p = m_shown.at(index);
    const QString text = QStringLiteral("%1 — alış %2, satış %3").arg(timeText(p.stamp), TurkishFigure(p.buy), TurkishFigure(p.sell));
    setSpokenText(m_pointer, text);
    // The view keeps the focus and its description (read again by where-am-I); the
    // step is said as an announcement, which Orca speaks where a description change is not.
    const QString said = QStringLiteral("%1 (%2 / %3)").arg(text).arg(index + 1).arg(m_shown.size());
    m_view->setAccessibleDescription(said);
    Announce(this, said);
}

// The figures of the stored point nearest in time to the pointer.
void HistoryWindow::showPointer(const QPoint &viewPos)
{
    // Nothing while the message page is shown or no point is in range.
    if (m_shown.isEmpty() || m_stack->currentWidget() != m_view)
        return;
    // Viewport position to scene, then to chart coordinates; outside the plot area the readout is
    // cleared.
    const QPointF inChart = m_chart->mapFromScene(m_view->mapToScene(viewPos));
    if (!m_chart->plotArea().contains(inChart)) {
        setSpokenText(m_pointer, {});
        return;
    }
    // The x value of the buy series' axis at the pointer, in milliseconds since the epoch.
    const qint64 at = qint64(m_chart->mapToValue(inChart, m_buy).x());
    const auto after = std::lower_bound(m_shown.cbegin(), m_shown.cend(), at, [](const History::Point &p, qint64 t) {
        return p.stamp.toMSecsSinceEpoch() < t;
    });
    // The nearer of the first point at or after the time and the one before it; a tie goes to the
    // later. Example: points at 10:00 and 11:00, pointer at 10:20, gives 10:00.
    auto nearest = after;
    if (after == m_shown.cend() || (after != m_shown.cbegin()
                                    && at - std::prev(after)->stamp.toMSecsSinceEpoch()
                                           < after->stamp.toMSecsSinceEpoch() - at))
        nearest = std::prev(after);
    setSpokenText(m_pointer, QStringLiteral("%1 — alış %2, satış %3")
                                 .arg(timeText(nearest->stamp), TurkishFigure(nearest->buy), TurkishFigure(nearest->sell)));
}

// Exports m_shown, the points of the current range, not only those drawn after thinning.
void HistoryWindow::saveCsv()
{
    const QString path = m_environment.saveFileName(this, QStringLiteral("CSV olarak kaydet"),
                                                    fileStem() + QStringLiteral(".csv"),
                                                    QStringLiteral("CSV dosyaları (*.csv)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HistoryCsv(m_shown)) < 0 || !file.commit())
        MessageBox::show(m_environment, this, QStringLiteral("Geçmiş"),
                         QStringLiteral("%1 kaydedilemedi: %2").arg(path, file.errorString()), QMessageBox::Warning);
}

// Saves the view as it is drawn, at its current size.
void HistoryWindow::savePng()
{
    const QString path = m_environment.saveFileName(this, QStringLiteral("PNG olarak kaydet"),
                                                    fileStem() + QStringLiteral(".png"),
                                                    QStringLiteral("PNG resimleri (*.png)"));
    if (path.isEmpty())
        return;
    if (!m_view->grab().save(path, "PNG"))
        MessageBox::show(m_environment, this, QStringLiteral("Geçmiş"),
                         QStringLiteral("%1 kaydedilemedi.").arg(path), QMessageBox::Warning);
}

// Made on first use and kept, so a fill keeps running and its dates stay while the dialog is
// hidden.
void HistoryWindow::openBackfill()
{
    if (!m_backfill) {
        m_backfill = new BackfillDialog(m_environment, this);
        // After each fill the window rereads the history to show what was added.
        connect(m_backfill, &BackfillDialog::ended, this, &HistoryWindow::reload);
    }
    m_backfill->show();
    m_backfill->raise();
    m_backfill->activateWindow();
}

// Only a show made by the program reloads; spontaneous ones from the window system are left to the
// activation handler below.
void HistoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read when shown, not before: updates made while the window was hidden are in the history now.
    if (!event->spontaneous())
        reload();
}

// The m_stack check keeps reload from running on events that arrive before the constructor has
// built the chart area.
bool HistoryWindow::event(QEvent *event)
{
    // Back from the main window, where an update may have added figures.
    if (event->type() == QEvent::WindowActivate && m_stack)
        reload();
    return QWidget::event(event);
}

void HistoryWindow::closeEvent(QCloseEvent *event)
{
    // A fill under way ends with the window: cancelled, its thread waited for.
    if (m_backfill)
        m_backfill->close();
    QWidget::closeEvent(event);
}
