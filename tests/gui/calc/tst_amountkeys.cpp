// Keys typed into an amount edit, driven through real key events.
#include "gui/calc/AmountKeyFilter.h"
#include "core/util/DecimalSeparator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

class TestAmountKeys : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
};

namespace {

// One named key, with the modifiers it is sent with.
struct Special
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// press looks tokens up here by name, so every key named in keys_data needs a row.
constexpr Special Specials[] = {
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"End", Qt::Key_End, Qt::NoModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Right", Qt::Key_Right, Qt::NoModifier},
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Keypad5", Qt::Key_5, Qt::KeypadModifier},
    {"KeypadPoint", Qt::Key_Period, Qt::KeypadModifier},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
};

// "<Name>" presses a named key, "<Clip=text>" puts text on the clipboard,
// anything else is typed character by character.
void press(QLineEdit *edit, const QString &token)
{
    if (token.startsWith(u"<Clip=")) {
        // mid(6) drops "<Clip=" and chopped(1) drops the closing '>', so "<Clip=a,b>" puts "a,b"
        // on the clipboard.
        QGuiApplication::clipboard()->setText(token.mid(6).chopped(1));
        return;
    }
    if (token.startsWith(u'<')) {
        const QString name = token.mid(1).chopped(1);
        for (const Special &s : Specials) {
            if (name == QLatin1StringView(s.name)) {
                QTest::keyClick(edit, s.key, s.modifiers);
                return;
            }
        }
        // QFAIL returns only from press, so keys() checks for a failure after each token.
        QFAIL(qPrintable(QStringLiteral("unknown key ") + name));
    }
    for (const QChar ch : token) {
        // ASCII characters go through keyClick. Others are sent with Key_unknown and the character
        // as text, so a letter such as ş reaches the edit as text alone.
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

void TestAmountKeys::keys_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");  // starting from "1", cursor at the end
    // Number of times the callback given to AmountKeyFilter must run.
    QTest::addColumn<int>("runs");

    const QChar point = u'.', comma = u',';
    QTest::newRow("digits") << point << QStringList{"2309"} << "12309" << 0;
    QTest::newRow("letter first") << point << QStringList{"a"} << "1" << 0;
    QTest::newRow("letters among digits") << point << QStringList{"x4y5"} << "145" << 0;
    QTest::newRow("Turkish letter") << point << QStringList{"ş"} << "1" << 0;
    QTest::newRow("sign, blank, exponent, symbols") << point << QStringList{"-+ eE%/*"} << "1" << 0;
    // Under a point separator a typed comma becomes a point, and under a comma the reverse, so "1"
    // plus ",5" gives "1.5".
    QTest::newRow("comma becomes point") << point << QStringList{",5"} << "1.5" << 0;
    QTest::newRow("point stays") << point << QStringList{".5"} << "1.5" << 0;
    QTest::newRow("point becomes comma") << comma << QStringList{".5"} << "1,5" << 0;
    QTest::newRow("comma stays") << comma << QStringList{",5"} << "1,5" << 0;
    // Keypad digits pass, and the keypad point becomes the separator, giving "15.".
    QTest::newRow("keypad") << point << QStringList{"<Keypad5>", "<KeypadPoint>"} << "15." << 0;
    QTest::newRow("backspace") << point << QStringList{"<Backspace>"} << "" << 0;
    QTest::newRow("home, delete") << point << QStringList{"<Home>", "<Delete>"} << "" << 0;
    QTest::newRow("left, digit") << point << QStringList{"<Left>", "2"} << "21" << 0;
    QTest::newRow("select all, digit") << point << QStringList{"<Ctrl+A>", "7"} << "7" << 0;
    QTest::newRow("copy, paste") << point << QStringList{"<Ctrl+A>", "<Ctrl+C>", "<End>", "<Ctrl+V>"} << "11" << 0;
    QTest::newRow("cut") << point << QStringList{"<Ctrl+A>", "<Ctrl+X>"} << "" << 0;
    QTest::newRow("undo") << point << QStringList{"3", "<Ctrl+Z>"} << "1" << 0;
    // Pasted text is not filtered, so letters and a comma arrive as they were on the clipboard.
    QTest::newRow("pasted letters pass") << point << QStringList{"<Clip=a,b>", "<Ctrl+V>"} << "1a,b" << 0;
    QTest::newRow("tab") << point << QStringList{"<Tab>"} << "1" << 0;
    QTest::newRow("return") << point << QStringList{"<Return>"} << "1" << 1;
    QTest::newRow("keypad enter") << point << QStringList{"<Enter>"} << "1" << 1;
    // Return and keypad Enter each run the callback without adding text, so the digits give "156"
    // and two runs.
    QTest::newRow("digits, return") << point << QStringList{"5", "<Return>", "6", "<Enter>"} << "156" << 2;
}

void TestAmountKeys::keys()
{
    QFETCH(QChar, separator);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(int, runs);

    QWidget window;
    auto *edit = new QLineEdit(QStringLiteral("1"), &window);
    new QLineEdit(&window);  // somewhere for Tab to go
    int ran = 0;
    QStringList seenAtRun;
    // The callback counts runs and records the edit's text at each one.
    new AmountKeyFilter(edit, [&] {
        ++ran;
        seenAtRun << edit->text();
    }, separator);
    // The window is shown and the edit focused so that key events reach it through the filter.
    window.show();
    edit->setFocus();

    for (const QString &token : keys) {
        press(edit, token);
        // Stops after a failure inside press, since QFAIL there did not end this function.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(edit->text(), text);
    QCOMPARE(ran, runs);
    // The run sees the text as typed so far, the Enter itself adds nothing.
    if (runs == 2)
        QCOMPARE(seenAtRun, (QStringList{"15", "156"}));
}

QTEST_MAIN(TestAmountKeys)
#include "tst_amountkeys.moc"
