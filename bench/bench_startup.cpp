// Start-up time: from the start of a process to the main window built, shown and
// painted, against a process that shows an empty QMainWindow of the same size.
// Each measurement is a fresh process (this program started again with "--child");
// the parent takes the time before it starts the child, the child reports the
// moment of its first paint on the same monotonic clock.
//
//   QT_QPA_PLATFORM=offscreen ./bench_startup [runs]
#include "core/adv/AdvFeedReader.h"
#include "gui/window/FormMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : m_window(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            painted = true;
        return false;
    }

private:
    QWidget *m_window;
};

// Shows the window and returns once its first paint has been delivered.
bool showAndWaitPainted(QWidget *window)
{
    PaintWatch watch(window);
    qApp->installEventFilter(&watch);
    window->show();
    QElapsedTimer deadline;
    deadline.start();
    while (!watch.painted && deadline.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&watch);
    return watch.painted;
}

int runChild(int argc, char **argv, qint64 mainEntry, bool full)
{
    QApplication app(argc, argv);
    const qint64 appReady = nowNs();
    bool painted = false;
    qint64 built = 0;
    if (full) {
        // The feed download on show goes to a closed local port, never to the network.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        WindowEnvironment environment;
        environment.adHost = dead;
        TFormMain form(environment);
        built = nowNs();
        painted = showAndWaitPainted(&form);
    } else {
        QMainWindow window;
        window.setFixedSize(782, 562);
        built = nowNs();
        painted = showAndWaitPainted(&window);
    }
    const qint64 shown = nowNs();
    std::printf("%lld %lld %lld %lld %d\n", static_cast<long long>(mainEntry), static_cast<long long>(appReady),
                static_cast<long long>(built), static_cast<long long>(shown), painted ? 1 : 0);
    return painted ? 0 : 1;
}

struct Sample
{
    double total = 0;   // process start to first paint, ms
    double toMain = 0;  // process start to main()
    double app = 0;     // QApplication
    double build = 0;   // window construction
    double show = 0;    // show to first paint
};

bool runOnce(const QString &self, bool full, Sample &sample)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = nowNs();
    child.start(self, {QStringLiteral("--child"), full ? QStringLiteral("full") : QStringLiteral("empty")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        return false;
    const qint64 mainEntry = fields[0].toLongLong(), appReady = fields[1].toLongLong(),
                 built = fields[2].toLongLong(), shown = fields[3].toLongLong();
    auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    sample = {ms(shown - start), ms(mainEntry - start), ms(appReady - mainEntry), ms(built - appReady), ms(shown - built)};
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 mainEntry = nowNs();
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, mainEntry, qstrcmp(argv[2], "full") == 0);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    // An empty rate store in a folder of our own: the restore shows its defaults.
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<Sample> empty, full;
    for (int i = 0; i < runs; ++i) {
        Sample e, f;
        if (!runOnce(self, false, e) || !runOnce(self, true, f)) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        empty.push_back(e);
        full.push_back(f);
    }

    auto column = [](const std::vector<Sample> &samples, double Sample::*field) {
        std::vector<double> values;
        for (const Sample &s : samples)
            values.push_back(s.*field);
        return median(values);
    };
    std::printf("medians of %d runs, ms   total  exec->main  QApplication  build  show->paint\n", runs);
    for (const auto &[name, samples] : {std::pair{"empty QMainWindow", &empty}, std::pair{"TFormMain        ", &full}}) {
        std::printf("%s        %7.1f  %9.1f  %12.1f  %5.1f  %10.1f\n", name, column(*samples, &Sample::total),
                    column(*samples, &Sample::toMain), column(*samples, &Sample::app),
                    column(*samples, &Sample::build), column(*samples, &Sample::show));
    }
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i)
        ratios.push_back(full[size_t(i)].total / empty[size_t(i)].total);
    std::printf("start-up ratio TFormMain / empty window: median %.2f (min %.2f, max %.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
