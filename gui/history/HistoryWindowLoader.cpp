/*
 * Wires the main form's history menu action to a window built by a separately loaded module. Each
 * trigger checks a guarded pointer shared by all triggers. While it is empty, the handler resolves
 * the factory from the candidate paths in order and reports a failure in a message box. Otherwise
 * it builds the window once and then shows, raises and activates it.
 */
#include "gui/history/HistoryWindowLoader.h"

#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

#include <memory>

QStringList DefaultHistoryModulePaths()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/" TARVENA_HISTORY_MODULE), dir + QStringLiteral("/" TARVENA_HISTORY_MODULE_INSTALLED)};
}

namespace {

HistoryWindowFactory loadFactory(const QStringList &paths, QString *error)
{
    for (const QString &path : paths) {
        QLibrary module(path);
        // The module stays loaded for the process's life: its window may outlive this QLibrary.
        if (auto factory = reinterpret_cast<HistoryWindowFactory>(module.resolve(HistoryWindowSymbol)))
            return factory;
        // The first path's error is kept unless a later path exists on disk. With both files
        // missing, the first path's reason stays; if only the second exists but fails to load, its
        // reason replaces the first.
        if (error->isEmpty() || QFileInfo::exists(path))
            *error = module.errorString();
    }
    return nullptr;
}

} // namespace

void InstallHistoryWindow(TFormMain &form, const QStringList &modulePaths)
{
    auto *action = form.findChild<QAction *>(QStringLiteral("Gecmis1"));
    if (!action)
        return;
    const QStringList paths = modulePaths.isEmpty() ? DefaultHistoryModulePaths() : modulePaths;
    // Shared by every run of the handler, so the built window is reused. QPointer turns null once
    // the window is destroyed, and the next trigger then builds it anew.
    auto window = std::make_shared<QPointer<QWidget>>();
    QObject::connect(action, &QAction::triggered, &form, [&form, paths, window] {
        if (!*window) {
            QString error;
            const HistoryWindowFactory factory = loadFactory(paths, &error);
            if (!factory) {
                MessageBox::show(form.environment(), &form, QStringLiteral("Tarvena"),
                                 QStringLiteral("Geçmiş penceresi açılamadı: %1 modülü yüklenemedi.\n\n%2")
                                     .arg(QStringLiteral(TARVENA_HISTORY_MODULE), error),
                                 QMessageBox::Warning);
                return;
            }
            *window = factory(form.environment(), &form);
        }
        QWidget *w = *window;
        if (!w)
            return;
        w->show();
        w->raise();
        w->activateWindow();
    });
}
