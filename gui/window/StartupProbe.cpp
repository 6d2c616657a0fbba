/*
 * When the environment asks for it, an application-wide event filter waits for the first paint of
 * any widget in the main window. On the next turn of the event loop it prints the monotonic clock
 * and the peak resident memory, then ends the process at once.
 */
#include "gui/window/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds scaled to nanoseconds plus the remainder: 2 s and 500 ns give 2000000500.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class PaintProbe final : public QObject
{
public:
    explicit PaintProbe(QWidget &window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_seen lets only the first paint count. The filter returns false, so every event still
        // reaches its widget.
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &m_window) {
            m_seen = true;
            // Once the whole paint has gone to the screen, not at its first widget.
            QTimer::singleShot(0, this, [] {
                std::printf("shown %lld %lld\n", monotonicNs(), peakResidentKiB());
                std::fflush(stdout);
                // No teardown: its cost is not start-up, and nothing is left to save.
                _exit(0);
            });
        }
        return false;
    }

private:
    QWidget &m_window;
    bool m_seen = false;
};

} // namespace

bool StartupProbeRequested()
{
    return qEnvironmentVariable("TARVENA_EXIT_WHEN_SHOWN") == QLatin1String("1");
}

void ExitWhenShown(QWidget &window)
{
    // The filter is a child of the window and goes with it.
    if (StartupProbeRequested())
        QCoreApplication::instance()->installEventFilter(new PaintProbe(window));
}
