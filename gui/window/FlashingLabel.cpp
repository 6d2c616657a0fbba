#include "gui/window/FlashingLabel.h"

#include "gui/desktop/WindowEnvironment.h"

#include <QMouseEvent>
#include <QTimer>

TFlashingLabel::TFlashingLabel(QWidget *parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
    , m_beep(DesktopBeep)
{
    m_timer->setInterval(m_flashRate);
    connect(m_timer, &QTimer::timeout, this, &TFlashingLabel::timerTick);
    updateTimer();

    // Transparent: the panel under it shows through.
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::transparent);
    setPalette(p);
}

TFlashingLabel::~TFlashingLabel() = default;

void TFlashingLabel::setFlashEnabled(bool enabled)
{
    m_flashEnabled = enabled;
    updateTimer();
    if (!enabled)
        setVisible(true);
}

void TFlashingLabel::setFlashRate(int milliseconds)
{
    m_flashRate = milliseconds;
    m_timer->setInterval(qMax(milliseconds, 0));
    updateTimer();
}

void TFlashingLabel::setFlashLimit(int cycles)
{
    m_flashLimit = cycles;
}

void TFlashingLabel::updateTimer()
{
    // A rate of zero or less does not blink: a zero-interval timer would tick
    // on every pass of the event loop and keep a core busy.
    if (m_flashEnabled && m_flashRate > 0)
        m_timer->start();
    else
        m_timer->stop();
}

void TFlashingLabel::click()
{
    if (m_beep)
        m_beep();
    emit clicked();
}

void TFlashingLabel::timerTick()
{
    setVisible(isHidden());
    if (m_flashLimit != 0 && !isHidden()) {
        ++m_cycleCount;
        if (m_cycleCount >= m_flashLimit) {
            m_cycleCount = 0;
            limitReached();
        }
    }
}

void TFlashingLabel::limitReached()
{
    bool stop = true;
    if (m_onLimitReached)
        m_onLimitReached(this, stop);
    setFlashEnabled(!stop);
}

void TFlashingLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the release come here rather than to the panel.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TFlashingLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
