// Start-up of the whole program: from the start of a `tarvena` process to its main
// window shown, painted and restored (figures of all thirteen sources, the twelve
// calculations), against a tiny program that shows an empty QMainWindow of the
// same size. Both end themselves after their first paint (TARVENA_EXIT_WHEN_SHOWN,
// see gui/window/StartupProbe.h) and report the moment and their peak memory.
// Runs alternate between the two programs; medians are printed, and the ratios.
// The children's CPU time is printed as well: on a busy machine it moves less.
//
//   ./bench_startup [--instructions] [runs=10] [program] [empty-window-program]
//
// The goal is measured against the window holding one label: any window with words
// in it pays for the font configuration. --instructions also counts each program's
// instructions once under callgrind, which a busy machine does not move.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise; the temporary folder is a fresh
// one holding a store with figures for every source. Use a release build.
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/store/TempFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Plausible figures for every row of every source, and every stamp.
void writeFullStore()
{
    RateStore store(TempFolderPath() + QStringLiteral("Kurlar.INI "));
    store.Edit([](RateStoreEdit &edit) {
        for (int source = 0; source < Sources::Count; ++source) {
            const Sources::Source &s = Sources::At(source);
            for (int row = 0; row < Sources::RowCount; ++row) {
                const double buy = (source == Sources::Gold ? 2500.0 : 30.0) + row * 1.7 + source * 0.013;
                edit.WriteString(s.buySection(), Sources::ItemKey(source, row), QString::number(buy, 'f', 4));
                edit.WriteString(s.sellSection(), Sources::ItemKey(source, row), QString::number(buy * 1.01, 'f', 4));
            }
            edit.WriteDate(s.stamp(), u"Tarih", QDate(2026, 3, 13));
            edit.WriteTime(s.stamp(), u"Saat", QTime(14, 5, 9));
        }
    });
}

struct Sample
{
    double ms = 0;
    double cpuMs = 0; // user and system time of the child: steadier than ms on a busy machine
    double mib = 0;
};

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool runOnce(const QString &program, Sample &sample, const QStringList &arguments = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuMs();
    const long long start = monotonicNs();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3 || fields[0] != "shown")
        return false;
    sample.ms = double(fields[1].toLongLong() - start) / 1e6;
    sample.cpuMs = childrenCpuMs() - cpuBefore;
    sample.mib = double(fields[2].toLongLong()) / 1024.0;
    return sample.ms > 0 && sample.mib > 0;
}

// Instructions of one start under callgrind, or -1 when valgrind is missing.
double instructions(const QString &program, const QStringList &arguments = {})
{
    QProcess child;
    child.start(QStringLiteral("valgrind"), QStringList{QStringLiteral("--tool=callgrind"),
                                                        QStringLiteral("--callgrind-out-file=/dev/null"), program}
                                                + arguments);
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return -1;
    // "==123== Collected : 128721949"
    for (const QByteArray &line : child.readAllStandardError().split('\n')) {
        const int at = line.indexOf("Collected :");
        if (at >= 0)
            return line.mid(at + 11).trimmed().toDouble();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double medianOf(const std::vector<Sample> &samples, double Sample::*field)
{
    std::vector<double> values;
    for (const Sample &s : samples)
        values.push_back(s.*field);
    return median(values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool countInstructions = args.removeAll(QStringLiteral("--instructions")) > 0;
    const int runs = args.size() > 0 ? qMax(1, args[0].toInt()) : 10;
    const QString program = args.size() > 1 ? args[1] : QStringLiteral(TARVENA_PROGRAM);
    const QString empty = args.size() > 2 ? args[2] : QStringLiteral(EMPTY_WINDOW_PROGRAM);

    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qputenv("TARVENA_EXIT_WHEN_SHOWN", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Spares both programs Qt's warning about a missing runtime folder on stderr.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = temp.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    writeFullStore();

    // One unmeasured start of each: the first pays for a cold file cache.
    Sample warm;
    if (!runOnce(empty, warm) || !runOnce(program, warm)) {
        std::fprintf(stderr, "%s or %s did not report its first paint\n", qPrintable(program), qPrintable(empty));
        return 1;
    }
    // The same empty window with one line of text: what drawing any text at all
    // costs (the font configuration is read and a font loaded), which no window
    // with words in it can avoid.
    const QStringList oneLine{QStringLiteral("--one-label")};
    std::vector<Sample> floor, text, full;
    for (int i = 0; i < runs; ++i) {
        Sample e, t, f;
        if (!runOnce(empty, e) || !runOnce(empty, t, oneLine) || !runOnce(program, f)) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        floor.push_back(e);
        text.push_back(t);
        full.push_back(f);
    }

    const double floorMs = medianOf(floor, &Sample::ms), fullMs = medianOf(full, &Sample::ms);
    const double floorCpu = medianOf(floor, &Sample::cpuMs), fullCpu = medianOf(full, &Sample::cpuMs);
    const double floorMiB = medianOf(floor, &Sample::mib), fullMiB = medianOf(full, &Sample::mib);
    std::printf("medians of %d whole-process starts (start to first paint of the shown window)\n", runs);
    std::printf("                        time ms   CPU ms   peak MiB\n");
    const double textMs = medianOf(text, &Sample::ms), textCpu = medianOf(text, &Sample::cpuMs);
    const double textMiB = medianOf(text, &Sample::mib);
    std::printf("empty QMainWindow       %7.1f  %7.1f   %8.1f\n", floorMs, floorCpu, floorMiB);
    std::printf("  the same, one label   %7.1f  %7.1f   %8.1f   (ratios %.2f, CPU %.2f, memory %.2f)\n", textMs,
                textCpu, textMiB, textMs / floorMs, textCpu / floorCpu, textMiB / floorMiB);
    std::printf("tarvena, restored       %7.1f  %7.1f   %8.1f\n", fullMs, fullCpu, fullMiB);
    std::printf("against the empty window:    time %.2f, CPU %.2f, memory %.2f\n", fullMs / floorMs,
                fullCpu / floorCpu, fullMiB / floorMiB);
    std::printf("against the one-label window: time %.2f (goal <= 1.3), CPU %.2f, memory %.2f (goal <= 1.15)\n",
                fullMs / textMs, fullCpu / textCpu, fullMiB / textMiB);
    if (countInstructions) {
        const double fullI = instructions(program), textI = instructions(empty, oneLine);
        if (fullI > 0 && textI > 0)
            std::printf("instructions (callgrind): tarvena %.1f M, one label %.1f M, ratio %.2f\n", fullI / 1e6,
                        textI / 1e6, fullI / textI);
        else
            std::printf("instructions: valgrind did not run\n");
    }
    return 0;
}
