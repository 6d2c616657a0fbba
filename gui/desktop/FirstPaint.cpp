/*
 * Holds work for each window until its first paint, using one helper object parented to the window
 * and found again by its object name. The helper filters the window's events. The first Paint
 * marks the window painted and posts the queued work to the event loop, and a one-second
 * single-shot timer does the same if no paint comes first. Work added after that is posted
 * straight to the event loop.
 */
#include "gui/desktop/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace {

class FirstPaintWatch final : public QObject
{
public:
    // A dynamic_cast guards against another child with the same name; if none is found, a new
    // helper is created, owned by the window.
    static FirstPaintWatch &of(QWidget &window)
    {
        auto *watch = dynamic_cast<FirstPaintWatch *>(
            window.findChild<QObject *>(QStringLiteral("FirstPaintWatch"), Qt::FindDirectChildrenOnly));
        return watch ? *watch : *new FirstPaintWatch(window);
    }

    void add(std::function<void()> work)
    {
        if (m_painted) {
            QTimer::singleShot(0, this, std::move(work));
            return;
        }
        m_work.push_back(std::move(work));
        // Restarting the timer makes the one-second fallback count from the latest call, not the
        // first.
        m_fallback.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window is painted before its children in the same pass: what is queued
        // now runs once that whole pass has reached the screen.
        if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] { runAll(); });
        }
        return false;
    }

private:
    explicit FirstPaintWatch(QWidget &window)
        : QObject(&window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("FirstPaintWatch"));
        m_fallback.setSingleShot(true);
        m_fallback.setInterval(1000);
        connect(&m_fallback, &QTimer::timeout, this, [this] {
            m_painted = true;
            runAll();
        });
        window.installEventFilter(this);
    }

    void runAll()
    {
        m_fallback.stop();
        // std::exchange empties the queue before any work runs, so a later paint or timeout finds
        // nothing to run twice.
        for (auto &work : std::exchange(m_work, {}))
            work();
    }

    QWidget &m_window;
    QTimer m_fallback;
    std::vector<std::function<void()>> m_work;
    bool m_painted = false;
};

} // namespace

void WatchFirstPaint(QWidget &window)
{
    FirstPaintWatch::of(window);
}

void AfterFirstPaint(QWidget &window, std::function<void()> work)
{
    FirstPaintWatch::of(window).add(std::move(work));
}
