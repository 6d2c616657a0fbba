/*
 * Tests the worker's contract through its three hooks. OnStart runs synchronously inside start on
 * the caller's thread, and OnExecute runs on another thread. OnTerminate comes back on the
 * caller's thread, after the run is idle and after everything it queued to that thread has been
 * delivered. Each test installs lambdas that record into locals or a Log, drives start, stop or
 * release, and waits with QTRY_ macros. Those macros spin the event loop, which lets the returning
 * call arrive. Semaphores hold OnExecute open so a test can act while a run is still in progress.
 */
#include "core/update/Worker.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// What the handlers saw, in order, with the thread each ran on.
struct Log
{
    // Guards both lists, because handlers append from the worker thread and from the test thread.
    QMutex mutex;
    QStringList events;
    // Parallel to events: threads[i] is the thread that recorded events[i].
    QList<QThread *> threads;

    void add(const QString &event)
    {
        QMutexLocker lock(&mutex);
        events << event;
        threads << QThread::currentThread();
    }
    // Returns a copy taken under the lock, so the caller can compare it while the worker may still
    // be appending.
    QStringList list()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
};

} // namespace

class TestWorker : public QObject
{
    Q_OBJECT

private slots:
    // Ending code 0 returns normally, 1 throws a std::exception subclass and 2 throws an int.
    // Every row expects the same start, execute, terminate sequence, so OnTerminate must follow a
    // throwing run too.
    void runsStartThenExecuteThenTerminate_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("returns") << 0;
        QTest::newRow("throws std::exception") << 1;
        QTest::newRow("throws something else") << 2;
    }

    void runsStartThenExecuteThenTerminate()
    {
        QFETCH(int, ending);
        TBMDThread worker;
        Log log;
        // Each flag starts at the opposite of the expected value, so a hook that never ran fails
        // the check instead of passing by default.
        bool runningInStart = false;
        bool runningInTerminate = true;
        worker.OnStart = [&] {
            runningInStart = worker.isRunning();
            log.add(QStringLiteral("start"));
        };
        worker.OnExecute = [&] {
            log.add(QStringLiteral("execute"));
            if (ending == 1)
                throw std::runtime_error("download failed");
            if (ending == 2)
                throw 42;
        };
        int terminated = 0;
        worker.OnTerminate = [&] {
            runningInTerminate = worker.isRunning();
            log.add(QStringLiteral("terminate"));
            ++terminated;
        };

        worker.start();
        // OnStart has run synchronously, before start returned.
        QCOMPARE(log.list().value(0), QStringLiteral("start"));
        QVERIFY(runningInStart);
        QVERIFY(worker.isRunning());

        // OnTerminate must arrive on this thread, so the wait has to process events; QTRY_COMPARE
        // does that while polling.
        QTRY_COMPARE(terminated, 1);
        QCOMPARE(log.list(), QStringList({"start", "execute", "terminate"}));
        // Start and terminate run on the test thread, and only execute runs elsewhere.
        QCOMPARE(log.threads[0], QThread::currentThread());
        QVERIFY(log.threads[1] != QThread::currentThread());
        QCOMPARE(log.threads[2], QThread::currentThread());
        QVERIFY(!runningInTerminate); // idle before OnTerminate: it may start again
        QVERIFY(!worker.isRunning());

        // The same object must run a second full cycle: 3 events per run gives 6 in total.
        worker.start();
        QTRY_COMPARE(terminated, 2);
        QCOMPARE(log.list().size(), 6);
    }

    // Everything a run hands to the window's thread is done before OnTerminate.
    void handedOverUpdatesComeBeforeTerminate()
    {
        TBMDThread worker;
        QObject window;
        QList<int> applied;
        // Queued calls to one receiver are delivered in posting order, so applied must read 0 to
        // 199.
        worker.OnExecute = [&] {
            for (int i = 0; i < 200; ++i)
                QMetaObject::invokeMethod(&window, [&applied, i] { applied << i; }, Qt::QueuedConnection);
        };
        // -1 marks "OnTerminate not yet run", which is distinct from an empty list of size 0.
        qsizetype seenAtTerminate = -1;
        worker.OnTerminate = [&] { seenAtTerminate = applied.size(); };
        worker.start();
        QTRY_VERIFY(seenAtTerminate >= 0);
        QCOMPARE(seenAtTerminate, 200);
        for (int i = 0; i < applied.size(); ++i)
            QCOMPARE(applied[i], i);
    }

    void startDuringARunDoesNothing()
    {
        TBMDThread worker;
        // It starts with no permits, so OnExecute blocks until released and the run stays active
        // across the extra start calls.
        QSemaphore go;
        // Atomic because OnExecute increments it on the worker thread while the test thread reads
        // it.
        std::atomic<int> executed{0};
        int started = 0;
        int terminated = 0;
        worker.OnStart = [&] { ++started; };
        worker.OnExecute = [&] {
            go.acquire();
            ++executed;
        };
        worker.OnTerminate = [&] { ++terminated; };

        worker.start();
        // Further starts during a run must neither call OnStart again nor queue another run.
        worker.start();
        worker.start();
        QCOMPARE(started, 1);
        go.release();
        QTRY_COMPARE(terminated, 1);
        QCOMPARE(executed.load(), 1);
        QCOMPARE(started, 1);
        // Not queued either: the worker is idle once the run has ended, and the
        // next start is the second run, not a third.
        QVERIFY(!worker.isRunning());
        worker.start();
        QCOMPARE(started, 2);
        go.release();
        QTRY_COMPARE(terminated, 2);
        QVERIFY(!worker.isRunning());
        QCOMPARE(executed.load(), 2);
        QCOMPARE(started, 2);
    }

    void stopRequestsAndReturnsAtOnce()
    {
        TBMDThread worker;
        QSemaphore go;
        std::atomic<bool> seenByRun{false};
        worker.OnExecute = [&] {
            go.acquire();
            seenByRun = QThread::currentThread()->isInterruptionRequested();
        };
        int terminated = 0;
        worker.OnTerminate = [&] { ++terminated; };

        // stop on an idle worker must record no request.
        worker.stop(); // idle: nothing to stop
        QVERIFY(!worker.isTerminationRequested());
        worker.start();
        // If stop waited for the run, the test would deadlock here, because go is released only
        // afterwards.
        worker.stop(); // returns although the run is blocked
        QVERIFY(worker.isTerminationRequested());
        QVERIFY(worker.isRunning());
        go.release();
        QTRY_COMPARE(terminated, 1);
        // The request reaches the run through QThread's interruption flag.
        QVERIFY(seenByRun.load());

        // A new run starts without the old request.
        worker.OnExecute = [&] { seenByRun = QThread::currentThread()->isInterruptionRequested(); };
        worker.start();
        QTRY_COMPARE(terminated, 2);
        QVERIFY(!seenByRun.load());
    }

    void groupStopsItsMembersOnly()
    {
        TBMDThreadGroup group;
        // outsider is never added to the group, and idleMember is added but never started.
        TBMDThread member, idleMember, outsider;
        group.add(&member);
        group.add(&idleMember);
        QSemaphore go;
        int terminated = 0;
        // Both running workers share one semaphore and one counter, so go.release(2) frees both
        // runs.
        for (TBMDThread *w : {&member, &outsider}) {
            w->OnExecute = [&go] { go.acquire(); };
            w->OnTerminate = [&terminated] { ++terminated; };
            w->start();
        }
        group.stopAll();
        QVERIFY(member.isTerminationRequested());
        QVERIFY(!outsider.isTerminationRequested());
        // stopAll must not start a member that was idle.
        QVERIFY(!idleMember.isRunning());
        go.release(2);
        QTRY_COMPARE(terminated, 2);

        {
            TBMDThread gone;
            group.add(&gone);
        }
        // gone was destroyed at the end of the block, so the group must report only the two living
        // members.
        QCOMPARE(group.members().size(), 2);
        group.stopAll(); // a destroyed member is skipped
    }

    // The window's destruction: the run waits for the window's thread (a message
    // box); the release keeps events going, so both finish, and OnTerminate is not called.
    void releaseWaitsWhileHandlingEvents()
    {
        QObject window;
        bool boxShown = false;
        QList<int> applied;
        int terminated = 0;
        std::atomic<bool> runDone{false};
        // Lets the test thread wait until OnExecute has begun, so reset meets a run that is
        // actually in progress.
        QSemaphore running;
        auto worker = std::make_unique<TBMDThread>();
        worker->OnExecute = [&] {
            running.release();
            // Blocks the worker thread until this thread runs the lambda. At that point this
            // thread is inside reset, so the destructor must keep handling events or both threads
            // would wait forever.
            QMetaObject::invokeMethod(&window, [&boxShown] { boxShown = true; }, Qt::BlockingQueuedConnection);
            for (int i = 0; i < 50; ++i)
                QMetaObject::invokeMethod(&window, [&applied, i] { applied << i; }, Qt::QueuedConnection);
            runDone = true;
        };
        worker->OnTerminate = [&] { ++terminated; };
        worker->start();
        running.acquire(); // the run is under way and about to wait for this thread
        // Destroying the worker must wait for the run, and the checks below expect every queued
        // update to have been applied by the time it returns.
        worker.reset();

        QVERIFY(runDone.load());
        QVERIFY(boxShown);
        QCOMPARE(applied.size(), 50);
        // Flushes anything still posted, then confirms that no OnTerminate follows a destroyed
        // worker.
        QCoreApplication::processEvents();
        QCOMPARE(terminated, 0);
    }

    void releaseOfAnIdleWorkerAndRestart()
    {
        TBMDThread worker;
        // Releasing a worker that never ran must leave it usable.
        worker.release();
        int terminated = 0;
        QSemaphore go;
        worker.OnExecute = [&] { go.acquire(); };
        worker.OnTerminate = [&] { ++terminated; };
        worker.start();
        // The permit stays in the semaphore even if OnExecute has not reached acquire yet, so the
        // run cannot hang.
        go.release();
        // release waits for the run and reports idle, but unlike a normal end it must not deliver
        // OnTerminate.
        worker.release();
        QVERIFY(!worker.isRunning());
        QCoreApplication::processEvents();
        QCOMPARE(terminated, 0);
        // An empty hook is allowed; the second run only has to reach OnTerminate.
        worker.OnExecute = {};
        worker.start();
        QTRY_COMPARE(terminated, 1);
    }

    void failedStartLeavesTheWorkerIdle()
    {
        TBMDThread worker;
        bool executed = false;
        worker.OnStart = [] { throw std::runtime_error("no button"); };
        worker.OnExecute = [&] { executed = true; };
        // The exception from OnStart must escape start on the caller's thread, with no run begun
        // and OnExecute untouched.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, worker.start());
        QVERIFY(!worker.isRunning());
        worker.OnStart = {};
        int terminated = 0;
        worker.OnTerminate = [&] { ++terminated; };
        worker.start();
        QTRY_COMPARE(terminated, 1);
        QVERIFY(executed);
    }
};

// The GUI-less main still creates a QCoreApplication, whose event loop the queued and returning
// calls need.
QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
