/*
 * Keeps the edit's left and right image indexes as plain fields, and answers the radio group's
 * queries from the QButtonGroup it owns. Buttons are looked up by their id in that group.
 */
#include "app/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>

TImageEdit::TImageEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void TImageEdit::setLeftImage(int index)
{
    m_leftImage = index;
}

void TImageEdit::setRightImage(int index)
{
    m_rightImage = index;
}

void TImageEdit::updateActions()
{
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
{
    Q_UNUSED(items);
    Q_UNUSED(columns);
}

int TRadioGroup::itemIndex() const
{
    // QButtonGroup gives -1 when no button is checked.
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    Q_UNUSED(index);
}

int TRadioGroup::count() const
{
    return int(m_group->buttons().size());
}

QAbstractButton *TRadioGroup::button(int index) const
{
    // Looks up by button id, not by position; an unknown id gives nullptr.
    return m_group->button(index);
}
