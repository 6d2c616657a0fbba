#include "core/update/Worker.h"

#include <QCoreApplication>
#include <QThread>

TBMDThread::TBMDThread(QObject *parent)
    : QObject(parent)
{
}

TBMDThread::~TBMDThread()
{
    release();
}

void TBMDThread::start()
{
    if (m_thread)
        return; // requests are not queued

    // The run works with its own copy: the handler may be replaced during a run.
    m_thread = QThread::create([execute = OnExecute] {
        if (!execute)
            return;
        try {
            execute();
        } catch (...) {
            // A failed run ends like a finished one, silently.
        }
    });
    // Queued behind everything the run has handed to this thread, so OnTerminate
    // comes after the run's last window update.
    connect(m_thread, &QThread::finished, this, &TBMDThread::onThreadFinished, Qt::QueuedConnection);

    if (OnStart) {
        try {
            OnStart();
        } catch (...) {
            delete m_thread;
            m_thread = nullptr;
            throw;
        }
    }
    m_thread->start();
}

void TBMDThread::stop()
{
    if (m_thread)
        m_thread->requestInterruption();
}

bool TBMDThread::isTerminationRequested() const
{
    return m_thread && m_thread->isInterruptionRequested();
}

void TBMDThread::release()
{
    if (!m_thread)
        return;
    m_releasing = true;
    // Events go on being handled: the run may be waiting for this thread (a message box).
    while (!m_runEnded)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_releasing = false;
    dropThread();
}

void TBMDThread::onThreadFinished()
{
    m_runEnded = true;
    if (m_releasing)
        return; // the release takes it from here, without OnTerminate
    dropThread();
    if (OnTerminate)
        OnTerminate();
}

void TBMDThread::dropThread()
{
    m_thread->wait(); // only the thread's own clean-up is left
    delete m_thread;
    m_thread = nullptr;
    m_runEnded = false;
}

TBMDThreadGroup::TBMDThreadGroup(QObject *parent)
    : QObject(parent)
{
}

void TBMDThreadGroup::add(TBMDThread *worker)
{
    m_members.append(worker);
}

QList<TBMDThread *> TBMDThreadGroup::members() const
{
    QList<TBMDThread *> list;
    for (const QPointer<TBMDThread> &w : m_members) {
        if (w)
            list.append(w);
    }
    return list;
}

void TBMDThreadGroup::stopAll()
{
    for (TBMDThread *w : members())
        w->stop();
}
