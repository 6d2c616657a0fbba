/*
 * A label that owns a QTimer. The flash setters only store their values, and click() raises
 * clicked() without any mouse event.
 */
#include "app/FlashingLabel.h"

#include <QMouseEvent>
#include <QTimer>

TFlashingLabel::TFlashingLabel(QWidget *parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
}

TFlashingLabel::~TFlashingLabel() = default;

void TFlashingLabel::setFlashEnabled(bool enabled)
{
    m_flashEnabled = enabled;
}

void TFlashingLabel::setFlashRate(int milliseconds)
{
    m_flashRate = milliseconds;
}

void TFlashingLabel::setFlashLimit(int cycles)
{
    // Stored as given, with no check of its range.
    m_flashLimit = cycles;
}

void TFlashingLabel::click()
{
    emit clicked();
}

void TFlashingLabel::timerTick()
{
}

void TFlashingLabel::limitReached()
{
}

void TFlashingLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
}
