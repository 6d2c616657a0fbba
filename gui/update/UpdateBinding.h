#pragma once
#include "gui/desktop/WindowEnvironment.h"
#include "core/sources/Sources.h"
#include "core/update/UpdateService.h"

#include <QDate>
#include <QObject>
#include <QTime>

#include <array>
#include <functional>
#include <stop_token>

class Calculators;
class SourceModels;
class TBMDThread;
class TBMDThreadGroup;
class QWidget;

// The thirteen workers: a run asked for by a source's model, its figures, stamp,
// failure line and busy state written back to that model.
class UpdateBinding final : public QObject
{
    Q_OBJECT
public:
    using Announcer = std::function<void(const QString &text)>;
    // window: the parent of message boxes and of this binding; announce: what a
    // screen reader is told when a run ends.
    UpdateBinding(SourceModels &models, Calculators &calculators, const WindowEnvironment &environment,
                  Announcer announce, QWidget *window);

    // A run of source the user did not ask for (automatic updates): no busy panel,
    // no message box, nothing said; a failure shows on the source's line. False
    // when the source is running already, or the window is closing. A press of
    // the source's button while it runs makes it the user's run from then on.
    bool startAutomatic(int source);
    // From a start until the run's end has been shown.
    bool running(int source) const;

    // A close query: every run is asked to stop and the worker group stops its members.
    void stopAll();
    // Runs still active are stopped and waited for while the whole window is
    // there; no new run starts afterwards.
    void releaseAll();

signals:
    // A run of source has ended and its end has been shown (also after a failure or a stop).
    void runEnded(int source);

private:
    // What a run takes from the window when it starts (read on the window's thread),
    // and what it gives back when it ends.
    struct RunSlot
    {
        QDate bulletinDate;
        QTime startTime;
        UpdateService::Report report;
        QString stampBefore; // the stamp before the run: the last good update
        QString storePath;   // the store in the folder the start found usable
        std::stop_source stop; // this run's own, asked by a close
        QString runStamp;    // the stamp a stored run shows
        bool quiet = false;  // an automatic run the user has not joined
    };

    void bind(int source);
    void start(int source);
    bool startRun(int source);
    void sayHistory(const UpdateService::Report &report, bool quiet);
    void show(int source, const UpdateResult &result, bool quiet);
    static UpdateService::Settings serviceSettings(const WindowEnvironment &environment);

    SourceModels &m_models;
    Calculators &m_calculators;
    const WindowEnvironment &m_environment;
    Announcer m_announce;
    QWidget *m_window;
    TBMDThreadGroup *m_group = nullptr;
    std::array<TBMDThread *, Sources::WorkerComponents> m_workers{};
    std::array<RunSlot, Sources::Count> m_slots;
    bool m_releasing = false;
    // A closing window waits for its runs, so another program's history write is
    // waited for only briefly (one takes milliseconds); a longer one pauses the
    // history, which keeps the run and writes it with the next.
    static constexpr int HistoryBusyTimeoutMs = 250;
    UpdateService m_service;
    bool m_historyPauseSaid = false;
    // The central bank's date the window chose by itself (today at start): an
    // automatic run moves it on to the current bulletin, a date the user picked stays.
    QDate m_followedBulletinDay;
};
