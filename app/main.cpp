#include "gui/alarm/AlarmWindow.h"
#include "gui/compare/ComparisonWindow.h"
#include "gui/history/HistoryWindowLoader.h"
#include "gui/desktop/FirstPaint.h"
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/window/Program.h"
#include "gui/window/StartupProbe.h"
#include "gui/supporters/SupportersWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// --version and --help answer before any window system is asked for, so that
// they work without a display and open nothing.
bool answeredWithoutWindow(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-v") == 0) {
            std::fputs("tarvena " TARVENA_VERSION "\n", stdout);
            return true;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs("Kullanım: tarvena [--help|--version]\n"
                       "\n"
                       "Döviz kurlarını, altın ve akaryakıt fiyatlarını gösteren pencereyi açar.\n"
                       "Seçenek almaz; Qt'nin genel seçenekleri (ör. -platform) geçerlidir.\n"
                       "Pencere açmadan aynı işler için: tarvena-cli --help, man tarvena-cli.\n"
                       "\n"
                       "  -h, --help     Bu yardımı gösterir.\n"
                       "  -v, --version  Sürümü gösterir.\n",
                       stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredWithoutWindow(argc, argv))
        return 0;
    QApplication app(argc, argv);
    InitApplication();
    WindowEnvironment environment;
    // A start-up measurement must not reach the advertisement server.
    if (StartupProbeRequested())
        environment.adHost = QStringLiteral("127.0.0.1:1");

    TFormMain formMain(environment);
    // The hidden supporters window fetches its page when it is made: after the main
    // window is on the screen, or at once if the menu asks for it before.
    std::unique_ptr<TForm1> form1;
    const auto supporters = [&form1, &environment]() -> TForm1 & {
        if (!form1)
            form1 = std::make_unique<TForm1>(environment);
        return *form1;
    };
    InstallMenuActions(formMain, supporters);
    AfterFirstPaint(formMain, supporters);
    InstallComparisonWindow(formMain);
    InstallHistoryWindow(formMain);
    InstallAlarms(formMain);
    ExitWhenShown(formMain);
    formMain.show();
    const int status = QApplication::exec();
    // Before the main window, which the supporters window may be kept above.
    form1.reset();
    return status;
}
