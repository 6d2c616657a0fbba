// Opens the main window offscreen against the servers compiled in (the sample
// server with the `sample` preset), presses every update button, waits for the
// updates and saves a picture of each tab, of the supporters window and of the
// comparison window (the dollar) and of the history window (the central bank's
// dollar after a month of past bulletins) and of the alarm window (its rules, and
// the alarms the updates fired), all with a history file of its own.
//   screenshots [--out DIR] [--timeout SECONDS]
// Prints the folder, the time from the program's start to the window shown and
// the time of one full update of the thirteen rate tabs on stdout.
#include "gui/alarm/AlarmWindow.h"
#include "gui/compare/ComparisonWindow.h"
#include "gui/history/HistoryWindowLoader.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/window/Program.h"
#include "gui/desktop/WindowEnvironment.h"
#include "gui/supporters/SupportersWindow.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// The thirteen rate tabs' update buttons, in tab order, and the fuel tab's.
constexpr const char *UpdateButtons[] = {
    "bsSkinSpeedButton1",  "bsSkinSpeedButton16", "bsSkinSpeedButton14", "bsSkinSpeedButton2",
    "bsSkinSpeedButton4",  "bsSkinSpeedButton6",  "bsSkinSpeedButton8",  "bsSkinSpeedButton18",
    "bsSkinSpeedButton10", "bsSkinSpeedButton20", "bsSkinSpeedButton12", "bsSkinSpeedButton22",
    "bsSkinSpeedButton24",
};
constexpr char FuelButton[] = "bsSkinSpeedButton25";
constexpr char BusyPanel[] = "bsSkinPanel43";

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

void warn(const QString &line)
{
    std::fputs(qPrintable(QStringLiteral("screenshots: ") + line + u'\n'), stderr);
    std::fflush(stderr);
}

// Milliseconds the process had run before main(): loading the libraries counts
// as part of the start. Linux only; elsewhere 0.
qint64 msBeforeMain()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray statText = stat.readAll();
    // Fields after the command name, which may hold blanks, start behind its ')'.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    const long ticks = sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || ticks <= 0)
        return 0;
    const double startedAt = fields[19].toDouble() / double(ticks); // field 22: start time
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return qMax<qint64>(0, qint64((now - startedAt) * 1000));
}

// Handles events until the condition holds or the deadline passes.
bool waitFor(const std::function<bool()> &condition, QDeadlineTimer deadline)
{
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Records the first paint of a widget and every button's being disabled.
class Watcher final : public QObject
{
public:
    bool painted = false;
    QSet<QObject *> disabledOnce;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        else if (event->type() == QEvent::EnabledChange) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && !w->isEnabled())
                disabledOnce.insert(watched);
        }
        return false;
    }
};

QString slug(const QString &caption)
{
    static const QString from = QStringLiteral("çğıöşüÇĞİÖŞÜ");
    static const QString to = QStringLiteral("cgiosuCGIOSU");
    QString out;
    for (QChar c : caption) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
        out += c.isLetterOrNumber() && c.unicode() < 128 ? c.toLower() : u'-';
    }
    while (out.contains(QStringLiteral("--")))
        out.replace(QStringLiteral("--"), QStringLiteral("-"));
    while (out.startsWith(u'-'))
        out.remove(0, 1);
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!widget->grab().save(path, "PNG")) {
        warn(QStringLiteral("cannot write ") + path);
        return false;
    }
    return true;
}

// The history window on the central bank's dollar, after the past month's
// bulletins are filled in through its dialog.
bool historyPicture(TFormMain &formMain, const QDir &folder, const QString &name)
{
    auto *open = formMain.findChild<QAction *>(QStringLiteral("Gecmis1"));
    if (!open) {
        warn(QStringLiteral("no history menu item"));
        return false;
    }
    open->trigger();
    auto *window = formMain.findChild<QWidget *>(QStringLiteral("GecmisPenceresi"));
    auto *source = window ? window->findChild<QComboBox *>(QStringLiteral("kaynakSecimi")) : nullptr;
    auto *item = window ? window->findChild<QComboBox *>(QStringLiteral("kalemSecimi")) : nullptr;
    if (!source || !item) {
        warn(QStringLiteral("the history window did not open"));
        return false;
    }
    source->setCurrentIndex(0);
    item->setCurrentIndex(1);

    window->findChild<QAbstractButton *>(QStringLiteral("gecmisBultenler"))->click();
    auto *dialog = window->findChild<QWidget *>(QStringLiteral("GecmisBultenler"));
    auto *from = dialog ? dialog->findChild<QDateEdit *>(QStringLiteral("bultenBaslangic")) : nullptr;
    auto *start = dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("bultenBaslat")) : nullptr;
    if (!from || !start) {
        warn(QStringLiteral("no past-bulletin dialog"));
        return false;
    }
    from->setDate(QDate::currentDate().addMonths(-1));
    QElapsedTimer filling;
    filling.start();
    start->click();
    if (!waitFor([&] { return start->isEnabled(); }, QDeadlineTimer(120'000)))
        warn(QStringLiteral("the past bulletins did not arrive"));
    else
        say(QStringLiteral("past month's bulletins: %1 ms").arg(filling.elapsed()));
    QApplication::processEvents();
    if (auto *status = dialog->findChild<QLabel *>(QStringLiteral("bultenDurum")))
        say(QStringLiteral("past bulletins: ") + status->text());
    dialog->close();
    if (auto *month = window->findChild<QAbstractButton *>(QStringLiteral("aralikAy")))
        month->click();
    QApplication::processEvents();
    const bool saved = save(window, folder, name);
    window->close();
    return saved;
}

// The offscreen platform cannot raise, lower or grab for a window, nor pass on its
// size hints, opacity or mask, and says so each time a window asks: noise here,
// where nothing is on a screen. Every other message goes on as before, a link
// that cannot be opened included.
QtMessageHandler previousHandler = nullptr;

void dropOffscreenLimits(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList noise{
        QStringLiteral("This plugin does not support raise()"),
        QStringLiteral("This plugin does not support lower()"),
        QStringLiteral("This plugin does not support propagateSizeHints()"),
        QStringLiteral("This plugin does not support setting window opacity"),
        QStringLiteral("This plugin does not support setting window masks"),
        QStringLiteral("This plugin does not support grabbing the keyboard"),
        QStringLiteral("This plugin does not support grabbing the mouse")};
    if (type == QtWarningMsg && noise.contains(message))
        return;
    previousHandler(type, context, message);
}

// Rules of the kinds a user sets, before the updates: the dollar under a level at
// any source (the sample's figures fire it), the euro over one at the central bank,
// the quarter gold's change, and one switched off.
bool addAlarmRules(const QString &historyPath)
{
    const auto rule = [](int source, int row, Alarms::Side side, Alarms::Condition condition, double level,
                         bool enabled = true) {
        Alarms::Rule r;
        r.source = source;
        r.row = row;
        r.side = side;
        r.condition = condition;
        r.level = level;
        r.enabled = enabled;
        return r;
    };
    History history(historyPath);
    bool ok = true;
    for (const Alarms::Rule &r :
         {rule(Alarms::AnySource, 1, Alarms::Side::Sell, Alarms::Condition::Below, 1000),
          rule(0, 0, Alarms::Side::Buy, Alarms::Condition::Above, 1000),
          rule(Sources::Gold, 3, Alarms::Side::Sell, Alarms::Condition::ChangesBy, 2),
          rule(Alarms::AnySource, 4, Alarms::Side::Sell, Alarms::Condition::Below, 1, false)})
        ok = history.SaveAlarmRule(r).has_value() && ok;
    if (!ok)
        warn(QStringLiteral("the alarm rules could not be saved: ") + history.status().reason);
    return ok;
}

// The alarm window opened from its menu item: its rules, then the alarms fired.
bool alarmPictures(TFormMain &formMain, const QDir &folder, int number)
{
    if (auto *watch = formMain.findChild<AlarmWatch *>())
        waitFor([watch] { return !watch->checking(); }, QDeadlineTimer(30'000));
    QApplication::processEvents();
    auto *action = formMain.findChild<QAction *>(QStringLiteral("Alarmlar1"));
    if (action)
        action->trigger();
    auto *window = formMain.findChild<TAlarmWindow *>();
    auto *tabs = window ? window->findChild<QTabWidget *>(QStringLiteral("AlarmSekmeleri1")) : nullptr;
    if (!tabs) {
        warn(QStringLiteral("no alarm window"));
        return false;
    }
    QApplication::processEvents();
    bool ok = save(window, folder, QStringLiteral("%1-alarmlar.png").arg(number, 2, 10, QLatin1Char('0')));
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    ok = save(window, folder, QStringLiteral("%1-calan-alarmlar.png").arg(number + 1, 2, 10, QLatin1Char('0'))) && ok;
    // A rule's dialog as "Ekle…" opens it, filled in.
    Alarms::Rule rule;
    rule.row = 1;
    rule.level = 50.25;
    TAlarmRuleDialog dialog(rule, window);
    dialog.show();
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("%1-alarm-ekle.png").arg(number + 2, 2, 10, QLatin1Char('0'))) && ok;
    dialog.close();
    window->close();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    previousHandler = qInstallMessageHandler(dropOffscreenLimits);
    const qint64 startOffset = msBeforeMain();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    InitApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictures of every tab after a full update."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("folder"), QStringLiteral("screenshots"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("Limit for all updates, in seconds."),
                                           QStringLiteral("seconds"), QStringLiteral("180"));
    parser.addOption(outOption);
    parser.addOption(timeoutOption);
    parser.process(app);

    QDir folder(parser.value(outOption));
    if (!folder.mkpath(QStringLiteral("."))) {
        warn(QStringLiteral("cannot create ") + folder.path());
        return 1;
    }
    folder.setPath(folder.absolutePath());
    const int timeoutSeconds = qMax(1, parser.value(timeoutOption).toInt());

    // Nothing may wait for a person: boxes are written out, addresses and beeps dropped.
    WindowEnvironment environment;
    environment.showMessage = [](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon) {
        warn(QStringLiteral("message box \"%1\": %2").arg(caption, text));
    };
    environment.openUrl = [](const QUrl &url) { warn(QStringLiteral("would open ") + url.toString()); };
    environment.beep = [] {};
    // The pictures' history and alarms are their own, not the user's.
    QTemporaryDir historyFolder;
    environment.historyPath = historyFolder.filePath(QStringLiteral("history.sqlite"));
    if (!historyFolder.isValid() || !addAlarmRules(environment.historyPath))
        return 1;

    Watcher watcher;
    TFormMain formMain(environment);
    TForm1 form1(environment);
    InstallMenuActions(formMain, form1);
    InstallComparisonWindow(formMain);
    // This tool is not beside the module in the build folder.
    InstallHistoryWindow(formMain, {QStringLiteral(TARVENA_HISTORY_MODULE_FILE)});
    // No desktop to show a notification offscreen: each firing is written out.
    InstallAlarms(formMain, {[](const QString &, const QString &body) {
                                 say(QStringLiteral("alarm: ") + body);
                                 return true;
                             },
                             {}});
    formMain.installEventFilter(&watcher);
    formMain.show();
    if (!waitFor([&] { return watcher.painted; }, QDeadlineTimer(30'000))) {
        warn(QStringLiteral("the main window was never drawn"));
        return 1;
    }
    const qint64 shownMs = startOffset + sinceMain.elapsed();
    formMain.removeEventFilter(&watcher);

    say(QStringLiteral("pictures: ") + folder.path());
    say(QStringLiteral("start to window shown: %1 ms").arg(shownMs));

    // There is no bulletin on a weekend; the last weekday's makes a fuller picture.
    if (auto *date = formMain.findChild<QDateEdit *>(QStringLiteral("tarih"))) {
        QDate day = date->date();
        while (day.dayOfWeek() > 5)
            day = day.addDays(-1);
        if (day != date->date()) {
            date->setDate(day);
            say(QStringLiteral("bulletin date: ") + day.toString(Qt::ISODate));
        }
    }

    QList<QAbstractButton *> buttons;
    for (const char *name : UpdateButtons) {
        // Asking for the button builds its sheet.
        auto *button = qobject_cast<QAbstractButton *>(formMain.findControl(QLatin1String(name)));
        if (!button) {
            warn(QStringLiteral("no button ") + QLatin1String(name));
            return 1;
        }
        button->installEventFilter(&watcher);
        buttons.append(button);
    }
    auto *busy = formMain.findChild<QWidget *>(QLatin1String(BusyPanel));

    QElapsedTimer update;
    update.start();
    for (QAbstractButton *button : buttons)
        button->click();
    const auto finished = [&] {
        if (busy && busy->isVisible())
            return false;
        for (QAbstractButton *button : buttons) {
            if (!watcher.disabledOnce.contains(button) || !button->isEnabled())
                return false;
        }
        return true;
    };
    const bool allDone = waitFor(finished, QDeadlineTimer(qint64(timeoutSeconds) * 1000));
    const qint64 updateMs = update.elapsed();
    if (allDone) {
        say(QStringLiteral("update of all thirteen tabs: %1 ms").arg(updateMs));
    } else {
        QStringList pending;
        for (QAbstractButton *button : buttons) {
            if (!watcher.disabledOnce.contains(button) || !button->isEnabled())
                pending.append(button->objectName());
        }
        warn(QStringLiteral("updates unfinished after %1 s: %2").arg(timeoutSeconds).arg(pending.join(u' ')));
    }

    bool ok = allDone;
    if (auto *fuel = qobject_cast<QAbstractButton *>(formMain.findControl(QLatin1String(FuelButton)))) {
        QElapsedTimer fuelTimer;
        fuelTimer.start();
        fuel->click(); // the fuel update runs in the click itself
        say(QStringLiteral("fuel update: %1 ms").arg(fuelTimer.elapsed()));
    } else {
        warn(QStringLiteral("no button ") + QLatin1String(FuelButton));
        ok = false;
    }
    QApplication::processEvents();

    // The link bar shows its first advertisement 7 seconds after the window's creation.
    if (auto *link = formMain.findChild<QLabel *>(QStringLiteral("bsSkinLinkLabel1"))) {
        if (!waitFor([&] { return !link->text().isEmpty(); }, QDeadlineTimer(12'000)))
            warn(QStringLiteral("no advertisement in the link bar"));
    }

    auto *pages = formMain.findChild<TPageControl *>(QStringLiteral("bsSkinPageControl1"));
    if (!pages) {
        warn(QStringLiteral("no page control"));
        return 1;
    }
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString caption = pages->tabButton(i) ? pages->tabButton(i)->text() : QString();
        const QString name = QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(slug(caption));
        ok = save(&formMain, folder, name) && ok;
    }

    // The supporters window, shown without a modal loop so that it can be drawn.
    form1.show();
    if (!waitFor([&] { return !form1.pageLoading(); }, QDeadlineTimer(qint64(environment.downloadTimeoutMs) + 5000)))
        warn(QStringLiteral("the supporters page did not arrive"));
    QApplication::processEvents();
    ok = save(&form1, folder, QStringLiteral("%1-destekleyenler.png").arg(pages->count() + 1, 2, 10, QLatin1Char('0')))
         && ok;
    form1.hide();

    // The comparison window, opened from its menu item, on the dollar.
    TComparisonWindow *compare = nullptr;
    if (auto *action = formMain.findChild<QAction *>(QStringLiteral("Karsilastirma1"))) {
        action->trigger();
        compare = formMain.findChild<TComparisonWindow *>();
    }
    if (compare) {
        if (auto *currency = compare->findChild<QComboBox *>(QStringLiteral("ParaBirimi1")))
            currency->setCurrentIndex(currency->findText(QStringLiteral("(USD)"), Qt::MatchEndsWith));
        QApplication::processEvents();
        ok = save(compare, folder, QStringLiteral("%1-karsilastirma.png").arg(pages->count() + 2, 2, 10, QLatin1Char('0')))
             && ok;
        compare->close();
    } else {
        warn(QStringLiteral("no comparison window"));
        ok = false;
    }
    ok = historyPicture(formMain, folder, QStringLiteral("%1-gecmis.png").arg(pages->count() + 3, 2, 10, QLatin1Char('0')))
         && ok;
    ok = alarmPictures(formMain, folder, pages->count() + 4) && ok;

    formMain.close();
    return ok ? 0 : 1;
}
