#pragma once
#include <QList>
#include <QObject>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

// The one timer a schedule waits on. The window's is a QTimer; tests give one
// that fires when they say, so no test waits for minutes to pass.
class ScheduleTimer
{
public:
    virtual ~ScheduleTimer() = default;
    // Calls fire once after delay; a start replaces the one pending.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// A ScheduleTimer on a single-shot QTimer of the calling thread.
std::unique_ptr<ScheduleTimer> MakeQtScheduleTimer();

// Automatic updates: every few minutes one turn through the sources, one run
// after another, each the run a button would start but without the busy panel.
// The next turn is timed from the end of the last, so turns never overlap
// however slow the servers are; a few random seconds are added to each wait so
// that many programs do not ask a server in the same second.
class AutoUpdate final : public QObject
{
    Q_OBJECT
public:
    // The choices of the menu, in minutes; 0 is "Kapalı".
    static constexpr std::array<int, 4> Intervals{5, 15, 30, 60};
    static constexpr int MaxSpreadMs = 5000;

    // Starts an automatic run of source: false when it did not start (a run of
    // that source is on, the user's own included), and the turn goes on without it.
    using Starter = std::function<bool(int source)>;
    // The spread added to a wait, in [0, MaxSpreadMs).
    using Spread = std::function<int()>;

    AutoUpdate(QList<int> sources, Starter start, std::unique_ptr<ScheduleTimer> timer, Spread spread,
               QObject *parent = nullptr);
    ~AutoUpdate() override;

    int minutes() const { return m_minutes; }
    // One of Intervals, or 0 (anything else is 0): off, the run under way ends
    // and no other follows.
    void setMinutes(int minutes);
    // Tell of a run's end (UpdateBinding::runEnded): the turn's next run starts.
    void runEnded(int source);
    bool turnUnderway() const { return m_waitingFor >= 0; }

    // The choice in the user's configuration folder (~/.config/Tarvena/Tarvena.conf),
    // 0 when none or not one of Intervals.
    static int SavedMinutes();
    static void SaveMinutes(int minutes);

private:
    void arm();
    void next();

    QList<int> m_sources;
    Starter m_start;
    std::unique_ptr<ScheduleTimer> m_timer;
    Spread m_spread;
    int m_minutes = 0;
    QList<int> m_turn;      // the sources still to run in this turn
    int m_waitingFor = -1;  // the source whose run is on
};
