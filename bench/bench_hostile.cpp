// A server that never ends its body, and what the program makes of it:
//   - the peak memory (ru_maxrss) of a whole `update all` of the command line
//     against endless chunks sent as fast as they are taken (goal < 100 MiB),
//     beside the same update against a port where nothing listens;
//   - the time from SIGINT to the command line's exit, and from closing the main
//     window (offscreen) to the window program's exit, while every source's
//     download is under way (goal < 1 s): there the server paces its chunks, as
//     a fast one is cut at the size limit within milliseconds.
// The command line and the window run as child processes of this one with the
// hosts pointed at the server here (the programs themselves have theirs compiled
// in); the server runs in this process, so its buffers count in neither figure.
//
//   bench_hostile [rounds]      (default 3)
#include "cli/Commands.h"
#include "cli/Online.h"
#include "core/store/RateStore.h"
#include "gui/window/FormMain.h"
#include "gui/window/Program.h"
#include "gui/desktop/WindowEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

qint64 NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Answers every request on every connection with a chunked body that never ends:
// as fast as it is taken, or (paced) 16 KiB every 20 ms, so that a download is
// still under way, below the size limit, seconds after it began.
class EndlessServer
{
public:
    explicit EndlessServer(bool paced) : m_paced(paced)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // ephemeral
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        std::thread([this] { acceptLoop(); }).detach();
    }
    int port() const { return m_port; }
    qint64 bytesSent() const { return m_sent.load(); }

private:
    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                std::thread([this, fd] { serve(fd); }).detach();
        }
    }
    void serve(int fd)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, std::size_t(n));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
        const std::size_t size = m_paced ? 0x4000 : 0x10000;
        char sizeText[16];
        std::snprintf(sizeText, sizeof sizeText, "%zx\r\n", size);
        const std::string chunk = sizeText + std::string(size, 'x') + "\r\n";
        if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) < 0) {
            ::close(fd);
            return;
        }
        for (;;) {
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            m_sent += n;
            if (m_paced)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
    }

    bool m_paced;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<qint64> m_sent{0};
};

struct Child
{
    pid_t pid = -1;
    int out = -1; // the child's standard output
};

Child Spawn(const std::vector<std::string> &args)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    if (::posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

// Waits for the child; its peak resident size in MiB, and when it ended.
double Reap(const Child &child, int *status, qint64 *endedNs)
{
    rusage usage{};
    while (::wait4(child.pid, status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (endedNs)
        *endedNs = NowNs();
    ::close(child.out);
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

// A line the child writes when it is ready for the interruption.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// ---- the children -------------------------------------------------------------

int CliChild(int argc, char *argv[], const QString &hostPort, const QString &folder, bool announce)
{
    QCoreApplication app(argc, argv);
    UseProgramLocale();
    Cli::SetOnlineRunner(&Cli::RunOnline);
    Cli::CommandLineEnvironment env;
    static_cast<Environment &>(env) = Environment::AllAt(hostPort);
    env.storePath = folder + QStringLiteral("/Kurlar.INI ");
    env.historyPath = folder + QStringLiteral("/history.sqlite");
    if (announce) {
        // The parent interrupts once the downloads are under way; the update holds this thread.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::printf("ready\n");
            std::fflush(stdout);
        }).detach();
    }
    QString sink;
    QTextStream out(&sink), err(&sink);
    return Cli::Main({QStringLiteral("update"), QStringLiteral("all")}, env, out, err);
}

int WindowChild(int argc, char *argv[], const QString &hostPort)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitApplication();
    WindowEnvironment environment;
    static_cast<Environment &>(environment) = Environment::AllAt(hostPort);
    TFormMain form(environment);
    form.show();
    const char *buttons[] = {"bsSkinSpeedButton1",  "bsSkinSpeedButton16", "bsSkinSpeedButton14", "bsSkinSpeedButton2",
                             "bsSkinSpeedButton4",  "bsSkinSpeedButton6",  "bsSkinSpeedButton8",  "bsSkinSpeedButton18",
                             "bsSkinSpeedButton10", "bsSkinSpeedButton20", "bsSkinSpeedButton12", "bsSkinSpeedButton22",
                             "bsSkinSpeedButton24"};
    QTimer::singleShot(100, &form, [&] {
        for (const char *name : buttons)
            if (auto *button = form.findChild<QAbstractButton *>(QLatin1String(name)))
                button->click();
        QTimer::singleShot(300, &form, [&form] {
            std::printf("%lld\n", static_cast<long long>(NowNs()));
            std::fflush(stdout);
            form.close();
        });
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && std::strcmp(argv[1], "cli") == 0)
        return CliChild(argc, argv, QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), argc >= 5);
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0)
        return WindowChild(argc, argv, QString::fromLatin1(argv[2]));

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir tmp;
    ::setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", tmp.path().toLocal8Bit().constData(), 1);
    EndlessServer server(false);
    EndlessServer paced(true);
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    const std::string pacedHostPort = "127.0.0.1:" + std::to_string(paced.port());
    const std::string folder = tmp.path().toStdString();

    // Nothing listens at port 1: every source fails at once; the program's own floor.
    int status = 0;
    const double floor = Reap(Spawn({"cli", "127.0.0.1:1", folder}), &status, nullptr);
    std::printf("update all, nothing listening:     peak RSS %7.1f MiB (exit %d)\n", floor, WEXITSTATUS(status));

    for (int round = 0; round < rounds; ++round) {
        const qint64 sentBefore = server.bytesSent();
        const qint64 start = NowNs();
        qint64 end = 0;
        const double peak = Reap(Spawn({"cli", hostPort, folder}), &status, &end);
        std::printf("update all, endless chunks:        peak RSS %7.1f MiB (goal < 100)  %.2f s, exit %d, "
                    "%.0f MiB offered by the server\n",
                    peak, double(end - start) / 1e9, WEXITSTATUS(status),
                    double(server.bytesSent() - sentBefore) / (1024.0 * 1024.0));
    }
    for (int round = 0; round < rounds; ++round) {
        const Child child = Spawn({"cli", pacedHostPort, folder, "announce"});
        ReadLine(child.out);
        const qint64 sent = NowNs();
        ::kill(child.pid, SIGINT);
        qint64 end = 0;
        Reap(child, &status, &end);
        std::printf("SIGINT during the downloads to exit:        %7.1f ms (goal < 1000), %s\n", double(end - sent) / 1e6,
                    WIFSIGNALED(status) ? "ended by the signal" : "ended before it (not measured)");
    }
    for (int round = 0; round < rounds; ++round) {
        const Child child = Spawn({"window", pacedHostPort});
        const std::string line = ReadLine(child.out);
        qint64 end = 0;
        Reap(child, &status, &end);
        if (line.empty()) {
            std::printf("window: no close reported (exit %d)\n", WEXITSTATUS(status));
            continue;
        }
        std::printf("window closed during the downloads to exit: %7.1f ms (goal < 1000), exit %d\n",
                    double(end - std::stoll(line)) / 1e6, WEXITSTATUS(status));
    }
    return 0;
}
