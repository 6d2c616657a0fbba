/*
 * Tests TFlashingLabel, the label that hides and shows itself on a timer, through a subclass whose
 * tick() runs the timer's handler directly. init() puts a fresh label on an unshown panel for each
 * test, logs every beep into m_events and sets an hour-long rate so the real timer never fires;
 * cleanup() deletes the panel and, with it, the label. ticks() replays each row of ticks_data()
 * one tick at a time and records the visibility after each tick. The other tests cover the
 * defaults, disabling, a hidden parent, the rate and mouse clicks.
 */
#include "gui/window/FlashingLabel.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Lets the test deliver the timer's ticks itself instead of waiting for them.
class TickableLabel final : public TFlashingLabel
{
public:
    using TFlashingLabel::TFlashingLabel;
    // Calls the protected timerTick() that the timer would call, so each call is exactly one blink
    // step.
    void tick() { timerTick(); }
};

// How the ticks() handler answers when the limit is reached: it is not installed, it clears stop
// so blinking goes on, or it leaves stop as it was.
enum class Handler { None, KeepBlinking, LeaveStop };
}
// Needed so that Handler can be a column of QTest data and be read back with QFETCH.
Q_DECLARE_METATYPE(Handler)

class TestFlashingLabel final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void creation();
    void ticks_data();
    void ticks();
    void disablingWhileHiddenShowsAtOnce();
    void blinksWhileParentHidden();
    void rate();
    void click();
    void releaseOutsideIsNoClick();

private:
    // Owns the label as its child, so resetting it in cleanup() deletes m_label as well.
    std::unique_ptr<QWidget> m_panel;
    // Points into m_panel's children, so it is valid only between init() and cleanup().
    TickableLabel *m_label = nullptr;
    // Beeps and clicked() signals, logged in the order they happen.
    QStringList m_events;
};

void TestFlashingLabel::init()
{
    m_events.clear();
    m_panel = std::make_unique<QWidget>();
    m_panel->resize(337, 57);
    m_label = new TickableLabel(m_panel.get());
    // Each beep appends "beep" instead of making a sound, so the click tests can see whether it
    // ran and in which order.
    m_label->setBeep([this] { m_events << QStringLiteral("beep"); });
    m_label->setGeometry(0, 0, 337, 38);
    m_label->setText(QStringLiteral("Güncelleniyor"));
    // The ticks of these tests come from tick(), never from the clock.
    m_label->setFlashRate(3600 * 1000);
}

void TestFlashingLabel::cleanup()
{
    m_panel.reset();
}

void TestFlashingLabel::creation()
{
    // Built on its own rather than through init(), so these checks see the label's own defaults.
    TFlashingLabel label;
    QVERIFY(label.flashEnabled());
    QCOMPARE(label.flashRate(), 800);
    QCOMPARE(label.flashLimit(), 0);
    QVERIFY(label.timer()->isActive());
    QCOMPARE(label.timer()->interval(), 800);
    QVERIFY(!label.autoFillBackground());
    // A zero alpha means the window colour is transparent, so nothing is painted behind the text.
    QCOMPARE(label.palette().color(QPalette::Window).alpha(), 0);
    // The rate can also be read as a Qt property named FlashRate.
    QCOMPARE(label.property("FlashRate").toInt(), 800);
}

// Visibility after every tick: 'V' visible, 'H' hidden. The label starts visible.
void TestFlashingLabel::ticks_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<int>("handlerCalls");

    // With limit 3, three hide-show pairs (six ticks) end the blinking with the label shown.
    QTest::newRow("limit 3, no handler: six ticks, then visible and still")
        << 3 << Handler::None << QStringLiteral("HVHVHV") << false << 0;
    QTest::newRow("limit 3, handler leaves stop set")
        << 3 << Handler::LeaveStop << QStringLiteral("HVHVHV") << false << 1;
    // The handler runs after six ticks and again after twelve. The 14 ticks stop short of the
    // third count at 18, so it is called twice and blinking goes on.
    QTest::newRow("limit 3, handler keeps blinking: a new count starts")
        << 3 << Handler::KeepBlinking << QStringLiteral("HVHVHVHVHVHVHV") << true << 2;
    QTest::newRow("limit 1")
        << 1 << Handler::None << QStringLiteral("HV") << false << 0;
    // With limit 0 the handler is never asked, even over 20 ticks.
    QTest::newRow("limit 0 blinks for ever")
        << 0 << Handler::KeepBlinking << QStringLiteral("HV").repeated(10) << true << 0;
    QTest::newRow("limit 0, ends hidden on an odd tick")
        << 0 << Handler::None << QStringLiteral("HVHVH") << true << 0;
    QTest::newRow("negative limit stops at the first showing")
        << -2 << Handler::None << QStringLiteral("HV") << false << 0;
}

void TestFlashingLabel::ticks()
{
    QFETCH(int, limit);
    QFETCH(Handler, handler);
    QFETCH(QString, seen);
    QFETCH(bool, enabledAfter);
    QFETCH(int, handlerCalls);

    int calls = 0;
    QObject *sender = nullptr;
    if (handler != Handler::None) {
        // Records each call and its sender. KeepBlinking clears stop, which makes the label start
        // a new count instead of stopping.
        m_label->setOnLimitReached([&, handler](QObject *s, bool &stop) {
            ++calls;
            sender = s;
            QVERIFY(stop); // always asked with stop set
            if (handler == Handler::KeepBlinking)
                stop = false;
        });
    }
    m_label->setFlashLimit(limit);

    QString actual;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        // Ticks are delivered by hand even after the label has stopped its timer, so this check
        // before each tick catches a premature stop.
        QVERIFY2(m_label->timer()->isActive(), qPrintable(QStringLiteral("timer stopped before tick %1").arg(i + 1)));
        m_label->tick();
        actual += m_label->isHidden() ? QLatin1Char('H') : QLatin1Char('V');
    }
    QCOMPARE(actual, seen);
    QCOMPARE(m_label->flashEnabled(), enabledAfter);
    // The timer must be running exactly while flashing stays enabled.
    QCOMPARE(m_label->timer()->isActive(), enabledAfter);
    QCOMPARE(calls, handlerCalls);
    if (handlerCalls > 0)
        QCOMPARE(sender, m_label);
    // Whenever blinking ends, the label is left shown, never stuck hidden.
    if (!enabledAfter)
        QVERIFY(!m_label->isHidden());
}

void TestFlashingLabel::disablingWhileHiddenShowsAtOnce()
{
    // One tick from the start leaves the label hidden.
    m_label->tick();
    QVERIFY(m_label->isHidden());
    m_label->setFlashEnabled(false);
    QVERIFY(!m_label->isHidden());
    QVERIFY(!m_label->timer()->isActive());

    // Re-enabling restarts the timer but does not hide the label before the next tick.
    m_label->setFlashEnabled(true);
    QVERIFY(m_label->timer()->isActive());
    QVERIFY(!m_label->isHidden());
}

// The busy panel is hidden most of the time; the label blinks on underneath and
// the panel shows whatever state it is in when a worker shows it.
void TestFlashingLabel::blinksWhileParentHidden()
{
    QVERIFY(m_panel->isHidden());
    // A 10 ms rate lets the real timer drive this test; QTRY_VERIFY polls until the label hides
    // and then shows again.
    m_label->setFlashRate(10);
    QTRY_VERIFY(m_label->isHidden());
    QTRY_VERIFY(!m_label->isHidden());
    // isHidden() reads the label's own flag, so blinking flips it even though the parent was never
    // shown.
    QVERIFY(m_panel->isHidden());

    // With blinking off the label stays shown, so showing the panel reveals it.
    m_label->setFlashEnabled(false);
    m_panel->show();
    QVERIFY(m_label->isVisible());
}

void TestFlashingLabel::rate()
{
    m_label->setFlashRate(250);
    QCOMPARE(m_label->timer()->interval(), 250);
    QVERIFY(m_label->timer()->isActive());

    // Zero or less would spin the event loop: it does not blink at all.
    m_label->setFlashRate(0);
    QVERIFY(!m_label->timer()->isActive());
    m_label->setFlashRate(-5);
    QVERIFY(!m_label->timer()->isActive());
    // The stored rate keeps the value it was given, even one that stops the timer.
    QCOMPARE(m_label->flashRate(), -5);

    m_label->setFlashRate(800);
    QVERIFY(m_label->timer()->isActive());
    m_label->setFlashEnabled(false);
    // Changing the rate while flashing is disabled does not restart the timer.
    m_label->setFlashRate(400);
    QVERIFY(!m_label->timer()->isActive());
}

void TestFlashingLabel::click()
{
    // Blinking is off so the label stays shown and can take clicks; the panel must be exposed
    // before mouse events reach it.
    m_label->setFlashEnabled(false);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));

    // Nothing attached to clicked(): it still beeps.
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_events, QStringList{QStringLiteral("beep")});

    m_events.clear();
    connect(m_label, &TFlashingLabel::clicked, this, [this] { m_events << QStringLiteral("clicked"); });
    QTest::mouseClick(m_label, Qt::LeftButton);
    // The beep comes before clicked() is emitted.
    QCOMPARE(m_events, (QStringList{QStringLiteral("beep"), QStringLiteral("clicked")}));

    // Other buttons are no click.
    m_events.clear();
    QTest::mouseClick(m_label, Qt::RightButton);
    QVERIFY(m_events.isEmpty());
}

void TestFlashingLabel::releaseOutsideIsNoClick()
{
    m_label->setFlashEnabled(false);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    QSignalSpy clicks(m_label, &TFlashingLabel::clicked);

    // Pressed at (5, 5) and released at y 300, far below the label's 38-pixel height.
    QTest::mousePress(m_label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(m_label, Qt::LeftButton, {}, QPoint(5, 300));
    QVERIFY(m_events.isEmpty());
    QCOMPARE(clicks.count(), 0);
}

QTEST_MAIN(TestFlashingLabel)
#include "tst_flashinglabel.moc"
