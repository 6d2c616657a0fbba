#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QThread;

// A worker that runs one job at a time on a thread of its own and reports its
// start and end on the thread it belongs to (the window's thread).
//
//   start: OnStart here, then OnExecute once on a new thread; when OnExecute
//          returns or throws (the error is swallowed), the worker goes idle and
//          OnTerminate runs here. A start during a run does nothing.
//   stop:  sets the run's termination request and returns at once.
//   release (destruction): waits for an active run while this thread keeps
//          handling its events, so a run waiting on this thread can finish;
//          OnTerminate is not called then.
class TBMDThread final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit TBMDThread(QObject *parent = nullptr);
    ~TBMDThread() override;
    Q_DISABLE_COPY_MOVE(TBMDThread)

    Handler OnStart;
    Handler OnExecute;
    Handler OnTerminate;

    void start();
    void stop();
    // Waits for an active run without calling OnTerminate; the worker stays usable.
    void release();

    // From start until the worker has gone idle again.
    bool isRunning() const { return m_thread != nullptr; }
    bool isTerminationRequested() const;

private:
    void onThreadFinished();
    void dropThread();

    QThread *m_thread = nullptr;
    bool m_runEnded = false;  // the run's thread has finished, its end not yet handled
    bool m_releasing = false;
};

// A set of workers that can be asked to stop together.
class TBMDThreadGroup final : public QObject
{
    Q_OBJECT
public:
    explicit TBMDThreadGroup(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TBMDThreadGroup)

    void add(TBMDThread *worker);
    QList<TBMDThread *> members() const;
    void stopAll();

private:
    QList<QPointer<TBMDThread>> m_members;
};
