/*
 * Builds the automatic-update submenu and wires it to an AutoUpdate schedule. AddAutoUpdateMenu
 * must run first, on a menu inside the form's object tree, because InstallAutoUpdate finds the
 * submenu by its object name and reads each action's minutes from its data, with 0 meaning off.
 * The saved interval is applied and checked when the schedule is installed. Each later pick is
 * saved before it is applied, and the form's close query sets the schedule to 0.
 */
#include "gui/window/AutoUpdateMenu.h"

#include "gui/update/AutoUpdate.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/FormMain.h"
#include "core/sources/Sources.h"

#include <QActionGroup>
#include <QMenu>
#include <QRandomGenerator>

namespace {

const QString MenuName = QStringLiteral("OtomatikGuncelle1");

} // namespace

void AddAutoUpdateMenu(QMenu &tools, QWidget &owner)
{
    QMenu *menu = tools.addMenu(QStringLiteral("&Otomatik Güncelle"));
    menu->setObjectName(MenuName);
    menu->setAccessibleName(QStringLiteral("Otomatik Güncelle"));
    menu->menuAction()->setObjectName(QStringLiteral("OtomatikGuncelleMenu"));
    // Exclusive, so checking one interval unchecks the one checked before.
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const auto add = [&](const QString &text, int minutes, const QString &name) {
        auto *action = new QAction(text, &owner);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setData(minutes);
        group->addAction(action);
        menu->addAction(action);
    };
    // Alt letters of their own: the first digit, K for off.
    for (const int minutes : AutoUpdate::Intervals)
        add(QStringLiteral("&%1 dakika").arg(minutes), minutes, QStringLiteral("OtoGuncelle%1").arg(minutes));
    add(QStringLiteral("&Kapalı"), 0, QStringLiteral("OtoGuncelleKapali"));
}

void InstallAutoUpdate(TFormMain &form, UpdateBinding &updates)
{
    QList<int> sources;
    for (int source = 0; source < Sources::Count; ++source)
        sources.append(source);
    // The schedule is owned by form, and the start callback keeps a reference to updates, which
    // must outlive it. The jitter callback returns a random value in [0, MaxSpreadMs).
    auto *schedule = new AutoUpdate(
        sources, [&updates](int source) { return updates.startAutomatic(source); }, MakeQtScheduleTimer(),
        [] { return int(QRandomGenerator::global()->bounded(AutoUpdate::MaxSpreadMs)); }, &form);
    QObject::connect(&updates, &UpdateBinding::runEnded, schedule, &AutoUpdate::runEnded);
    QObject::connect(&form, &TFormMain::closeQueried, schedule, [schedule] { schedule->setMinutes(0); });

    const int saved = AutoUpdate::SavedMinutes();
    schedule->setMinutes(saved);
    auto *menu = form.findChild<QMenu *>(MenuName);
    Q_ASSERT(menu);
    for (QAction *action : menu->actions()) {
        // A saved value that matches no action leaves every item unchecked.
        action->setChecked(action->data().toInt() == saved);
        QObject::connect(action, &QAction::triggered, schedule, [schedule, action] {
            const int minutes = action->data().toInt();
            AutoUpdate::SaveMinutes(minutes);
            schedule->setMinutes(minutes);
        });
    }
}
