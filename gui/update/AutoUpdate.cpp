/*
 * Runs the automatic-update schedule: setMinutes arms a single-shot timer, and when it fires a
 * turn copies the sources and next() starts them one at a time through the starter, skipping any
 * it refuses. runEnded for the awaited source continues the turn, and an empty turn re-arms the
 * timer while an interval is set. The chosen interval is also read from and written to the user's
 * settings.
 */
#include "gui/update/AutoUpdate.h"

#include "gui/desktop/UserSettings.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

class QtScheduleTimer final : public ScheduleTimer
{
public:
    QtScheduleTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback is moved out before it is called, so a restart from inside it (next()
            // arming again) keeps its new callback.
            if (m_fire)
                std::exchange(m_fire, {})();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(delay);
    }
    void stop() override
    {
        m_timer.stop();
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

bool isInterval(int minutes)
{
    return std::ranges::find(AutoUpdate::Intervals, minutes) != AutoUpdate::Intervals.end();
}

const QString MinutesKey = QStringLiteral("OtomatikGuncelle/Dakika");

} // namespace

std::unique_ptr<ScheduleTimer> MakeQtScheduleTimer()
{
    return std::make_unique<QtScheduleTimer>();
}

AutoUpdate::AutoUpdate(QList<int> sources, Starter start, std::unique_ptr<ScheduleTimer> timer, Spread spread,
                       QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_start(std::move(start))
    , m_timer(std::move(timer))
    , m_spread(std::move(spread))
{
    setObjectName(QStringLiteral("AutoUpdate"));
}

AutoUpdate::~AutoUpdate()
{
    m_timer->stop();
}

void AutoUpdate::setMinutes(int minutes)
{
    // A value outside Intervals, such as 10, switches updates off.
    m_minutes = isInterval(minutes) ? minutes : 0;
    m_timer->stop();
    if (m_minutes == 0)
        m_turn.clear();
    else if (!turnUnderway())
        arm(); // during a turn, the wait begins when it ends
}

void AutoUpdate::runEnded(int source)
{
    // Ends of runs this turn did not start, such as the user's own, are ignored.
    if (source != m_waitingFor)
        return;
    m_waitingFor = -1;
    next();
}

void AutoUpdate::arm()
{
    // For 15 minutes and a spread of 7000, the spread is clamped to 4999, giving 15 min 4.999 s; a
    // negative spread adds nothing.
    const auto wait = std::chrono::minutes(m_minutes) + std::chrono::milliseconds(std::clamp(m_spread(), 0, MaxSpreadMs - 1));
    m_timer->start(wait, [this] {
        m_turn = m_sources;
        next();
    });
}

void AutoUpdate::next()
{
    while (!m_turn.isEmpty()) {
        const int source = m_turn.takeFirst();
        if (m_start(source)) {
            m_waitingFor = source;
            return;
        }
    }
    if (m_minutes > 0)
        arm();
}

int AutoUpdate::SavedMinutes()
{
    bool ok = false;
    const int minutes = UserSettings().value(MinutesKey).toInt(&ok);
    // A missing or non-numeric value fails toInt and yields 0.
    return ok && isInterval(minutes) ? minutes : 0;
}

void AutoUpdate::SaveMinutes(int minutes)
{
    QSettings s = UserSettings();
    s.setValue(MinutesKey, isInterval(minutes) ? minutes : 0);
    s.sync();
}
