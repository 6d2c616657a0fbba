#pragma once
#include <QLabel>
#include <functional>

class QTimer;

// A label that shows and hides itself by a timer of its own. It keeps blinking
// while its parent is hidden: only the label's own hidden state changes.
class TFlashingLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool FlashEnabled READ flashEnabled WRITE setFlashEnabled)
    Q_PROPERTY(int FlashRate READ flashRate WRITE setFlashRate)
    Q_PROPERTY(int FlashLimit READ flashLimit WRITE setFlashLimit)
public:
    // Asked when the limit is reached; setting stop to false keeps the label blinking.
    using LimitReachedEvent = std::function<void(QObject *sender, bool &stop)>;

    explicit TFlashingLabel(QWidget *parent = nullptr);
    ~TFlashingLabel() override;

    bool flashEnabled() const { return m_flashEnabled; }
    void setFlashEnabled(bool enabled);
    int flashRate() const { return m_flashRate; }
    void setFlashRate(int milliseconds);
    int flashLimit() const { return m_flashLimit; }
    void setFlashLimit(int cycles);
    void setOnLimitReached(LimitReachedEvent handler) { m_onLimitReached = std::move(handler); }
    // What a click sounds; the desktop's beep unless the window's environment says otherwise.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    QTimer *timer() const { return m_timer; }

    // Beeps, then does the plain label's click.
    virtual void click();

signals:
    void clicked();

protected:
    virtual void timerTick();
    virtual void limitReached();
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateTimer();

    bool m_flashEnabled = true;
    int m_flashRate = 800;
    int m_flashLimit = 0;
    int m_cycleCount = 0;
    bool m_pressed = false;
    QTimer *m_timer = nullptr;
    LimitReachedEvent m_onLimitReached;
    std::function<void()> m_beep;
};
