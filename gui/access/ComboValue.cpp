#include "gui/access/ComboValue.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTimer>

namespace {
const QString TimerName = QStringLiteral("degerSoyleyici");
}

void SpeakComboValue(QComboBox *combo, const char16_t *hint)
{
    const QString tail = hint ? QStringLiteral(", ") + QString::fromUtf16(hint) : QString();
    const auto follow = [combo, tail] {
        const QString text = combo->currentText() + tail;
        // Set only when it changes: every setting is spoken while the box has the focus.
        if (combo->accessibleDescription() != text)
            combo->setAccessibleDescription(text);
    };
    auto *later = new QTimer(combo);
    later->setObjectName(TimerName);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, combo, follow);
    const auto schedule = [later] { later->start(); };
    // The model's signals too: a list refilled with the box's signals blocked.
    QObject::connect(combo, &QComboBox::currentIndexChanged, later, schedule);
    QAbstractItemModel *model = combo->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, later, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, later, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, later, schedule);
    QObject::connect(model, &QAbstractItemModel::dataChanged, later, schedule);
    follow();
}

void ComboValueChanged(QComboBox *combo)
{
    if (auto *later = combo->findChild<QTimer *>(TimerName, Qt::FindDirectChildrenOnly))
        later->start();
}
