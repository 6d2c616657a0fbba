#pragma once
#include "core/history/Backfill.h"
#include "gui/desktop/WindowEnvironment.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// "Geçmiş bültenler": the central bank's bulletins of a range of weekdays filled
// into the history, one request at a time, on a thread with a History of its own.
// Progress and the end come back queued to this dialog; closing it while a fill
// runs cancels the fill and waits for its thread.
class BackfillDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit BackfillDialog(WindowEnvironment environment, QWidget *parent = nullptr);
    ~BackfillDialog() override;

    bool running() const { return m_thread != nullptr; }

public slots:
    void start();
    void cancel();

signals:
    // A fill has ended (done, cancelled or failed): the history may hold more.
    void ended(const BackfillResult &result);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void progressed(int run, const BackfillProgress &progress);
    void showProgress();
    void finished(int run, const BackfillResult &result);
    void stopAndWait();
    void setRunning(bool running);

    WindowEnvironment m_environment;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QTimer *m_progressTimer = nullptr;
    BackfillProgress m_progress;  // the newest, shown when the timer allows
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    int m_run = 0;  // the fill whose news this dialog shows
};
