/*
 * Keeps a combo box's accessible description equal to its current text and, while the box has the
 * focus, announces the new text once changes pause. Two single-shot timers, both children of the
 * box, do the work. The follow timer copies the text on the next event-loop pass after any index
 * or model change. The announce timer is restarted by each index change and fires only after the
 * changes stop. ComboValueChanged finds the follow timer by its object name, so it acts only on a
 * box that SpeakComboValue was called on.
 */
#include "gui/access/ComboValue.h"

#include "gui/window/Accessibility.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTimer>

namespace {

const QString FollowName = QStringLiteral("degerIzleyici");
// Long enough for a held arrow to pass over the items between.
constexpr int AnnounceDelayMs = 250;

} // namespace

void SpeakComboValue(QComboBox *combo)
{
    // Interval zero runs the copy after the current change has finished. Several changes in one
    // pass, such as a clear and a refill, collapse into one update, because start restarts a
    // running timer.
    auto *follow = new QTimer(combo);
    follow->setObjectName(FollowName);
    follow->setSingleShot(true);
    follow->setInterval(0);
    QObject::connect(follow, &QTimer::timeout, combo, [combo] {
        if (combo->accessibleDescription() != combo->currentText())
            combo->setAccessibleDescription(combo->currentText());
    });
    auto *announce = new QTimer(combo);
    announce->setObjectName(QStringLiteral("degerDuyurucu"));
    announce->setSingleShot(true);
    announce->setInterval(AnnounceDelayMs);
    QObject::connect(announce, &QTimer::timeout, combo, [combo] {
        // Checked when the timer fires: the focus may have left during the delay, and an emptied
        // box has nothing to say.
        if (combo->hasFocus() && !combo->currentText().isEmpty())
            Announce(combo->window(), combo->currentText());
    });
    // Each change restarts the announce timer, so while an arrow is held only the item where it
    // stops is spoken, 250 ms after the last step.
    QObject::connect(combo, &QComboBox::currentIndexChanged, follow, [combo, follow, announce] {
        follow->start();
        if (combo->hasFocus())
            announce->start();
    });
    // The model's signals too: a list refilled with the box's signals blocked.
    const auto schedule = [follow] { follow->start(); };
    QAbstractItemModel *model = combo->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, follow, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, follow, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, follow, schedule);
    QObject::connect(model, &QAbstractItemModel::dataChanged, follow, schedule);
    // Set at once, so the first focus already reads the value before any timer has run.
    combo->setAccessibleDescription(combo->currentText());
}

void ComboValueChanged(QComboBox *combo)
{
    // Looks among direct children only, by name. A box without SpeakComboValue has no such timer
    // and is left as it is.
    if (auto *follow = combo->findChild<QTimer *>(FollowName, Qt::FindDirectChildrenOnly))
        follow->start();
}
