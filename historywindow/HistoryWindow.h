#pragma once
#include "core/history/History.h"
#include "gui/desktop/WindowEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class BackfillDialog;
class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QStackedWidget;
class QValueAxis;

// "Geçmiş": one item's stored buy and sell figures of one source over time, in a
// range ending at its newest figure, with the lowest, highest and last figure of
// the range, the figure under the pointer, and the shown series saved as CSV or
// the chart as PNG. Reads the history through a History of its own, on its own
// (the GUI) thread: one item's series is read in a few milliseconds.
class HistoryWindow final : public QWidget
{
    Q_OBJECT
public:
    enum class Range { Day, Week, Month, Year, All };

    explicit HistoryWindow(WindowEnvironment environment, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // Selects a source (0..12) and an item (a row of its sheet) and shows their series.
    void choose(int source, int row);
    void setRange(Range range);
    // Reads the chosen series again (after an update or a fill of past bulletins);
    // nothing while the window is hidden: showing it reads.
    void reload();

    // The points the chart shows now, oldest first.
    QList<History::Point> shownPoints() const { return m_shown; }

signals:
    // The chart (or the notice that there is nothing to show) reflects the choice.
    void shown();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillItems();
    void applyRange();
    void showEmpty(const QString &text);
    void showPointer(const QPoint &viewPos);
    void stepTo(qsizetype index);
    void saveCsv();
    void savePng();
    void openBackfill();
    QString itemText() const;
    QString fileStem() const;

    WindowEnvironment m_environment;
    std::unique_ptr<History> m_history;
    QComboBox *m_source = nullptr;
    QComboBox *m_item = nullptr;
    QButtonGroup *m_ranges = nullptr;
    QStackedWidget *m_stack = nullptr;
    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    QLineSeries *m_buy = nullptr;
    QLineSeries *m_sell = nullptr;
    QDateTimeAxis *m_time = nullptr;
    QValueAxis *m_value = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_summary = nullptr;  // source, item and range in words
    QLabel *m_pointer = nullptr;
    QLabel *m_lowest = nullptr;
    QLabel *m_highest = nullptr;
    QLabel *m_last = nullptr;
    QWidget *m_csvButton = nullptr;
    QWidget *m_pngButton = nullptr;
    QPointer<BackfillDialog> m_backfill;

    Range m_range = Range::All;
    qsizetype m_step = -1;  // the point reached by the arrows; none yet
    QList<History::Point> m_series;  // the chosen item's whole series
    QList<History::Point> m_shown;   // the part in the range
    QList<double> m_shownBuy, m_shownSell;  // parsed; NaN where a stored text is not a number
};
