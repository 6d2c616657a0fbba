/*
 * A dialog that takes a date range and fills the history with the bulletins of those days on a
 * worker QThread; the worker builds its own History and UpdateService from copied settings and
 * runs Backfill. Progress and the final result come back as queued calls tagged with a run number,
 * and m_run drops those from an earlier run. Cancelling sets the atomic flag that Backfill reads
 * and interrupts the thread. Closing, rejecting and destroying the dialog all go through
 * stopAndWait, which blocks until the worker has returned, and setRunning keeps the buttons and
 * date fields in step with whether a fill is under way.
 */
#include "historywindow/BackfillDialog.h"

#include "core/history/History.h"
#include "core/update/UpdateService.h"
#include "gui/window/Accessibility.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Numeric day.month.year, the same form the date fields display.
QString dayText(QDate date)
{
    return date.toString(u"dd.MM.yyyy");
}

// A date field's change is not spoken by itself: while it has the focus, the new date
// is announced in words (once the arrows rest), and its description says it on focus.
void speakDate(QDateEdit *edit)
{
    // The date in words under a Turkish locale: day, month name, year and weekday.
    const auto words = [edit] {
        return QLocale(QLocale::Turkish, QLocale::Turkey).toString(edit->date(), u"d MMMM yyyy dddd");
    };
    // Parented to the edit, so it is deleted with it; one timer per edit.
    auto *later = new QTimer(edit);
    later->setSingleShot(true);
    // Restarted on each change, so it fires only 250 ms after the last one: three changes 100 ms
    // apart give a single announcement, 250 ms after the third.
    later->setInterval(250);
    QObject::connect(later, &QTimer::timeout, edit, [edit, words] {
        if (edit->hasFocus())
            Announce(edit->window(), words());
    });
    // The description is refreshed on every change, focused or not, so it is current whenever the
    // field next gets the focus.
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [edit, words, later] {
        edit->setAccessibleDescription(words());
        if (edit->hasFocus())
            later->start();
    });
    // Set once at creation too, so the initial date is described before any change.
    edit->setAccessibleDescription(words());
}

} // namespace

// Builds the text, two date fields, progress bar, status line and three buttons, then leaves the
// dialog idle with Başlat enabled and İptal disabled.
BackfillDialog::BackfillDialog(WindowEnvironment environment, QWidget *parent)
    : QDialog(parent), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("GecmisBultenler"));
    setWindowTitle(QStringLiteral("Geçmiş bültenler"));
    setAccessibleName(QStringLiteral("Geçmiş bültenler"));

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Merkez Bankası'nın seçilen tarihler arasındaki hafta içi bültenleri "
                                            "geçmişe eklenir. Hafta sonları, bülten çıkmayan günler ve geçmişte "
                                            "zaten bulunan günler atlanır."),
                             this);
    intro->setObjectName(QStringLiteral("bultenAciklama"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Read once, so the default end date and the upper limit of both fields are the same day.
    const QDate today = QDate::currentDate();
    auto *form = new QFormLayout;
    const auto dateEdit = [this, today](const char *name, const QString &spoken, QDate date) {
        auto *edit = new QDateEdit(date, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(spoken);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        // No date before 1996-01-01 and none after today can be chosen in either field.
        edit->setDateRange(QDate(1996, 1, 1), today);
        speakDate(edit);
        return edit;
    };
    // Defaults to the last month: from a month ago to today.
    m_from = dateEdit("bultenBaslangic", QStringLiteral("Başlangıç tarihi"), today.addMonths(-1));
    m_to = dateEdit("bultenBitis", QStringLiteral("Bitiş tarihi"), today);
    // The '&' gives each label's mnemonic, and the row's field becomes the label's buddy so the
    // key moves the focus to the field.
    form->addRow(QStringLiteral("&Başlangıç:"), m_from);
    form->addRow(QStringLiteral("B&itiş:"), m_to);
    layout->addLayout(form);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bultenIlerleme"));
    m_bar->setAccessibleName(QStringLiteral("İlerleme"));
    // A range of 0..1 at 0 shows an empty bar; a range of 0..0 would make it a busy indicator.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("bultenDurum"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("Başlat"), this);
    m_start->setObjectName(QStringLiteral("bultenBaslat"));
    m_start->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("İptal"), this);
    m_cancel->setObjectName(QStringLiteral("bultenIptal"));
    m_close = new QPushButton(QStringLiteral("Kapat"), this);
    m_close->setObjectName(QStringLiteral("bultenKapat"));
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Throttles progress: the first report is shown at once and starts this timer, later ones are
    // only stored, and on timeout the newest stored one is shown if a fill is still running.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(300);
    m_progressTimer->setSingleShot(true);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_thread)
            showProgress();
    });
    connect(m_start, &QPushButton::clicked, this, &BackfillDialog::start);
    connect(m_cancel, &QPushButton::clicked, this, &BackfillDialog::cancel);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Sets the idle state for the first showing.
    setRunning(false);
}

// Blocks until a running worker returns, since the worker holds this pointer and uses m_cancelled.
BackfillDialog::~BackfillDialog()
{
    stopAndWait();
}

// Enables one of Başlat and İptal and disables the other; the date fields are usable only while
// idle.
void BackfillDialog::setRunning(bool running)
{
    // The button pressed gives the focus to the one that undoes it, not to the next one
    // Qt would find when it is disabled (Kapat).
    QWidget *focus = focusWidget();
    // Moves the focus only when it sits on the button being disabled or, on start, on a date field
    // that is about to be disabled.
    const bool moveFocus = focus == (running ? m_start : m_cancel) || (running && (focus == m_from || focus == m_to));
    QPushButton *gains = running ? m_cancel : m_start;
    QPushButton *loses = running ? m_start : m_cancel;
    // Enabled and focused before the other is disabled, so Qt finds no focus on a disabled widget
    // and does not move it elsewhere.
    gains->setEnabled(true);
    if (moveFocus)
        gains->setFocus();
    loses->setEnabled(false);
    m_from->setEnabled(!running);
    m_to->setEnabled(!running);
}

// Does nothing while a worker exists; a reversed range only writes and announces an error.
void BackfillDialog::start()
{
    if (m_thread)
        return;
    const QDate from = m_from->date(), to = m_to->date();
    // Equal dates are accepted: a one-day range.
    if (from > to) {
        m_status->setText(QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz."));
        m_status->setAccessibleName(m_status->text());
        Announce(this, m_status->text());
        return;
    }
    // Cleared before the thread starts, since a cancel from an earlier fill would stop this one at
    // once.
    m_cancelled = false;
    // Each start gets a new number; reports carrying an older one are ignored by progressed and
    // finished.
    const int run = ++m_run;
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_status->setText(QStringLiteral("Bültenler alınıyor…"));
    setRunning(true);

    // Copied to locals so the lambda captures values, not dialog members.
    const QString historyPath = m_environment.historyPath;
    UpdateService::Settings settings;
    settings.environment = m_environment;
    // Everything the thread uses is its own, but the flag, which this dialog
    // outlives it with: its destructor waits for the thread.
    m_thread.reset(QThread::create([this, run, historyPath, settings, from, to] {
        // Opened inside the worker, so the thread uses no History shared with the window.
        History history(historyPath);
        UpdateService service(settings);
        BackfillContext context;
        context.service = &service;
        context.cancel = &m_cancelled;
        // Runs on the worker thread; each report is posted to the dialog's thread as a queued
        // call, and progressed runs there.
        context.progress = [this, run](const BackfillProgress &p) {
            QMetaObject::invokeMethod(this, [this, run, p] { progressed(run, p); }, Qt::QueuedConnection);
        };
        // Backfill itself decides how often it reports and when it reads the cancel flag.
        BackfillResult result = Backfill(history, from, to, context);
        // An unusable history with no message of its own takes the history's status reason, so the
        // user sees why.
        if (result.end == BackfillResult::End::HistoryUnusable && result.error.isEmpty())
            result.error = history.status().reason;
        // The last thing the worker does; finished runs later on the dialog's thread, after this
        // lambda has returned.
        QMetaObject::invokeMethod(this, [this, run, result] { finished(run, result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

// Stores the newest report and shows it only as often as the timer allows.
void BackfillDialog::progressed(int run, const BackfillProgress &progress)
{
    // A report from a fill that has been replaced is dropped.
    if (run != m_run)
        return;
    // Shown a few times a second, not once per day: every change is an event for a
    // screen reader, and a flood of them makes Orca drop the result's announcement.
    m_progress = progress;
    if (!m_progressTimer->isActive()) {
        showProgress();
        m_progressTimer->start();
    }
}

// Shows the stored report: the bar as done of total, and the day being worked on as its ordinal.
void BackfillDialog::showProgress()
{
    const BackfillProgress &progress = m_progress;
    // At least 1 so a zero total does not give a 0..0 busy bar.
    m_bar->setRange(0, std::max(1, progress.total));
    m_bar->setValue(progress.done);
    // Example: done 4 of 20 on 10.03.2025 shows "10.03.2025 (5 / 20)"; once done reaches total,
    // the status keeps its last text.
    if (progress.done < progress.total)
        m_status->setText(QStringLiteral("%1 (%2 / %3)").arg(dayText(progress.date)).arg(progress.done + 1).arg(progress.total));
}

// Ends a fill on the dialog's thread: joins the worker, resets the controls and writes, sets as
// the accessible name and announces the summary.
void BackfillDialog::finished(int run, const BackfillResult &result)
{
    // A fill closed before its end has been waited for already; its news may come after a new one began.
    if (run != m_run)
        return;
    // After stopAndWait the thread is already gone, so the wait is skipped and only the result is
    // reported.
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    m_progressTimer->stop();
    setRunning(false);
    QString text;
    // A cancel pressed just as the fill finished still reports as cancelled, since the flag is
    // checked before the end reason.
    if (m_cancelled || result.end == BackfillResult::End::Cancelled) {
        text = QStringLiteral("İptal edildi: %1 bülten eklendi.").arg(result.stored);
    } else {
        switch (result.end) {
        case BackfillResult::End::Done:
        case BackfillResult::End::Cancelled:
            m_bar->setValue(m_bar->maximum());
            text = QStringLiteral("Bitti: %1 bülten eklendi, %2 gün zaten vardı, %3 gün bülten yok.")
                       .arg(result.stored)
                       .arg(result.present)
                       .arg(result.holidays);
            break;
        case BackfillResult::End::FetchFailed:
            text = QStringLiteral("%1 tarihli bülten alınamadı (%2); sonraki günler denenmedi. %3 bülten eklendi.")
                       .arg(dayText(result.failedDate), result.error)
                       .arg(result.stored);
            break;
        case BackfillResult::End::HistoryUnusable:
            text = QStringLiteral("Geçmişe yazılamıyor: %1.").arg(result.error);
            break;
        }
    }
    // Added to any ending, whether done, cancelled or failed.
    if (result.unreadable > 0)
        text += QStringLiteral(" %1 bülten okunamadı (son: %2).").arg(result.unreadable).arg(dayText(result.failedDate));
    m_status->setText(text);
    m_status->setAccessibleName(text);
    Announce(this, text);
    // Emitted for every ending that reaches here, so listeners can reread the history.
    emit ended(result);
}

// The flag is read by the worker through its context; with no worker it only sets the flag, which
// start clears again.
void BackfillDialog::cancel()
{
    m_cancelled = true;
    // Gives up the download under way too, not only the ones after it.
    if (m_thread)
        m_thread->requestInterruption();
}

// Cancels and blocks the dialog's thread until the worker returns; its queued finished call still
// arrives afterwards, finds no thread and only reports.
void BackfillDialog::stopAndWait()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    m_thread.reset();
}

// Stops a running fill before the dialog closes, and re-enables Başlat so a reopened dialog is
// idle.
void BackfillDialog::closeEvent(QCloseEvent *event)
{
    stopAndWait();
    setRunning(false);
    QDialog::closeEvent(event);
}

// The Escape path: the same stop and reset as closing.
void BackfillDialog::reject()
{
    stopAndWait();
    setRunning(false);
    QDialog::reject();
}
