#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QKeyEvent;
class QButtonGroup;
class QStackedWidget;
class QToolButton;

// Edit box with an image of ImageList1 at each edge: the row's flag at the left,
// the trend picture at the right. -1 shows no image.
class TImageEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int leftImage READ leftImage WRITE setLeftImage)
    Q_PROPERTY(int rightImage READ rightImage WRITE setRightImage)
public:
    explicit TImageEdit(QWidget *parent = nullptr);

    int leftImage() const { return m_leftImage; }
    void setLeftImage(int index);
    int rightImage() const { return m_rightImage; }
    void setRightImage(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Shift+F10 and the Menu key open the context menu, at the caret, as a click would.
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateMargins();

    int m_leftImage = -1;
    int m_rightImage = -1;
};

// Framed panel with its caption in a band across the top, drawn as written (the
// leading blanks of a caption place it); controls start below the band.
class TCaptionPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 14;
    explicit TCaptionPanel(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Label whose text shrinks to fit its width instead of being cut off: a stamp
// with a long date and time must stay whole beside the bulletin's date edit.
class TFitLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Captioned group of radio items laid out in columns. setItemIndex() is silent;
// itemClicked() is emitted only when the user chooses an item.
class TRadioGroup : public TCaptionPanel
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const;          // -1 when nothing is selected
    void setItemIndex(int index);   // -1 (or any index out of range) clears the selection
    int count() const;
    QAbstractButton *button(int index) const;
    int columns() const { return m_columns; }
    // Items are at most this wide (-1: their cell), so that controls placed over the
    // group's right part leave their texts readable.
    void setMaximumItemWidth(int width);

signals:
    void itemClicked(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeButtons();

    QButtonGroup *m_group;
    int m_columns;
    int m_maximumItemWidth = -1;
};

// Page control with tabs in several rows: a bar of tab buttons (image above caption)
// over a stack of tab sheets.
class TPageControl : public QWidget
{
    Q_OBJECT
public:
    TPageControl(int tabsPerRow, QSize tabSize, QWidget *parent = nullptr);

    // Adds a tab whose sheet carries sheetName; returns the sheet to fill.
    QWidget *addTab(const QString &sheetName, const QString &caption, const QIcon &icon);

    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget *sheet(int index) const;
    QToolButton *tabButton(int index) const;
    int tabBarHeight() const;

signals:
    // Before the sheet of index is shown: it may still be filled.
    void sheetAboutToShow(int index);
    void currentChanged(int index);
    // Ctrl+Tab and the like took the focus from one sheet into another's.
    void steppedInSheet(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    // Ctrl+Tab and its like: the next tab, and the focus with it (to the tab's
    // button from a button, else to the first control of the sheet).
    void step(int delta);
    void focusFirstControl(int index);

    QWidget *m_bar;
    QButtonGroup *m_tabs;
    QStackedWidget *m_stack;
    int m_tabsPerRow;
    QSize m_tabSize;
};

// The focus outline of every window: a ring in the program's own blue, two pixels
// wide, around whichever control has the keyboard focus. Qt's styles mark the
// focus faintly or not at all on the program's boxes and flat buttons.
class TFocusOutline final : public QObject
{
    Q_OBJECT
public:
    static constexpr int Width = 2;
    static QColor color();
    // The application's one, made at the first call.
    static TFocusOutline *install();
    // The ring now drawn and the control it is around; nullptr when none.
    QWidget *ring() const { return m_ring; }
    QWidget *target() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TFocusOutline(QObject *parent);
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
};
