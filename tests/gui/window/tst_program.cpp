#include "core/adv/AdvFeedReader.h"
#include "gui/desktop/FirstPaint.h"
#include "gui/window/FormMain.h"
#include "gui/window/Program.h"
#include "gui/desktop/WindowEnvironment.h"
#include "gui/supporters/SupportersWindow.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A port on 127.0.0.1 where nobody listens: nothing here may reach the internet.
QString deadHostPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// A menu entry as the user reads it: no mnemonic marker, no shortcut column.
QString shownText(const QAction *action)
{
    return action->text().section(u'\t', 0, 0).remove(u'&');
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Every outside server a closed port, the store in this test's folder.
    WindowEnvironment offline() const
    {
        WindowEnvironment e(Environment::AllAt(deadHostPort()));
        e.temporaryFolder = m_tmp.path();
        return e;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        InitApplication();
    }

    // Window systems add a display name to every caption ("Hakkında — Tarvena");
    // the captions stand as given, so there must be none.
    void captions()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarvena"));
        // An unset display name follows the application name.
        QCoreApplication::setApplicationName(QStringLiteral("yoklama"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(QStringLiteral("Tarvena"));
        QCOMPARE(displayName, QStringLiteral("yoklama"));

        TFormMain form(offline());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarvena"));
        TForm1 form1(offline());
        QCOMPARE(form1.windowTitle(), QStringLiteral("Hakkında"));
    }

    // The menu Qt builds for the edit boxes, in the program's words.
    void editBoxMenu()
    {
        TFormMain form(offline());
        auto *edit = form.control<QLineEdit>("bsSkinEdit70");
        edit->setText(QStringLiteral("125"));
        edit->selectAll();
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts.append(shownText(action));
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Geri Al"), QStringLiteral("Yinele"), QStringLiteral("Kes"),
                                     QStringLiteral("Kopyala"), QStringLiteral("Yapıştır"), QStringLiteral("Sil"),
                                     QStringLiteral("Tümünü Seç")}));
    }

    // Qt's own texts come from its Turkish translation.
    void standardMessageBox()
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Yanlış Değer!"),
                        QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(u'&'), QStringLiteral("Tamam"));
    }

    // What waits for the window to be on the screen: not run before its first paint,
    // run once after it in the order asked, at once (queued) when asked later, and
    // run anyway when the window is never painted.
    void workAfterFirstPaint()
    {
        QWidget window;
        window.resize(200, 100);
        int paints = 0;
        struct Watch : QObject
        {
            int &paints;
            explicit Watch(int &p) : paints(p) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } watch(paints);
        window.installEventFilter(&watch);
        QStringList done;
        AfterFirstPaint(window, [&] { done << (paints > 0 ? QStringLiteral("a") : QStringLiteral("a too early")); });
        AfterFirstPaint(window, [&] { done << QStringLiteral("b"); });
        QCoreApplication::processEvents();
        QVERIFY(done.isEmpty());
        window.show();
        QTRY_COMPARE(done, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // A later paint runs nothing again.
        const int before = paints;
        window.update();
        QTRY_VERIFY(paints > before);
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 2);
        // Asked after the paint: queued, so not within the call, but without waiting for another paint.
        AfterFirstPaint(window, [&] { done << QStringLiteral("c"); });
        QCOMPARE(done.size(), 2);
        const int paintsBeforeC = paints;
        QCoreApplication::processEvents();
        QCOMPARE(done, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(paints, paintsBeforeC);

        // Never painted: the work runs anyway, a second after it was asked for. Qt's
        // coarse timers may fire up to 5 % early; a much shorter wait is a fault.
        QWidget hidden;
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1;
        AfterFirstPaint(hidden, [&] {
            ran = true;
            ranAfter = clock.elapsed();
        });
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        QVERIFY2(ranAfter >= 940, qPrintable(QString::number(ranAfter)));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
