#include "gui/window/Widgets.h"

#include "gui/window/ImageList.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QButtonGroup>
#include <QFocusFrame>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int ImageSize = 16;
constexpr int ImageInset = 2;
}

TImageEdit::TImageEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void TImageEdit::setLeftImage(int index)
{
    if (index == m_leftImage)
        return;
    m_leftImage = index;
    updateMargins();
}

void TImageEdit::setRightImage(int index)
{
    if (index == m_rightImage)
        return;
    m_rightImage = index;
    updateMargins();
    // A figure box's trend is its description for screen readers.
    if (isReadOnly()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

namespace {

// Opened by a key, a menu starts on its first item, as on other desktops: a screen
// reader then says the item instead of nothing. The item under a resting pointer
// does not count; keys pressed since the opening do.
void ActivateFirstItem(QMenu *menu, bool overPointer = true)
{
    if (menu->activeAction() && !overPointer)
        return;
    const QList<QAction *> actions = menu->actions();
    const auto first = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *a) {
        return a->isEnabled() && a->isVisible() && !a->isSeparator();
    });
    if (first != actions.cend())
        menu->setActiveAction(*first);
}

// On X11 the Menu key's context menu opens at the key's press, and the key then
// reaches the menu: an item made current before the key's release is lost for a
// screen reader, so the first item waits for the release.
class MenuKeyRelease final : public QObject
{
public:
    explicit MenuKeyRelease(QMenu *menu)
        : QObject(menu)
        , m_menu(menu)
    {
        menu->installEventFilter(this);
        // A release that went elsewhere must not leave the menu without an item.
        QTimer::singleShot(500, this, [this] {
            if (!m_released)
                ActivateFirstItem(m_menu, false);
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Menu)
            return false;
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && !m_released) {
            m_released = true;
            ActivateFirstItem(m_menu);
        }
        return true;
    }

private:
    QMenu *m_menu;
    bool m_released = false;
};

} // namespace

void TImageEdit::keyPressEvent(QKeyEvent *event)
{
    // The X11 platform turns the Menu key into a context menu event of its own;
    // other platforms leave both keys to the program.
    const bool menuKey = event->key() == Qt::Key_Menu && !(event->modifiers() & ~Qt::KeypadModifier);
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QPoint at = cursorRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    QCoreApplication::sendEvent(this, &menu);
    event->accept();
}

void TImageEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QLineEdit::contextMenuEvent(event);
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!popup)
        return;
    // Shift+F10 carries Shift; the Menu key no modifier, and its release is still to come.
    if (event->modifiers() & Qt::ShiftModifier)
        QTimer::singleShot(0, popup, [popup] { ActivateFirstItem(popup); });
    else
        new MenuKeyRelease(popup);
}

// The images are painted rather than added as line-edit actions: several hundred
// boxes would otherwise carry two tool buttons each.
void TImageEdit::updateMargins()
{
    const int reserve = ImageSize + ImageInset;
    const bool left = !ImageList::pixmap(m_leftImage).isNull();
    const bool right = !ImageList::pixmap(m_rightImage).isNull();
    setTextMargins(left ? reserve : 0, 0, right ? reserve : 0, 0);
    update();
}

void TImageEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const QPixmap left = ImageList::pixmap(m_leftImage);
    const QPixmap right = ImageList::pixmap(m_rightImage);
    if (left.isNull() && right.isNull())
        return;
    QPainter painter(this);
    const int top = (height() - ImageSize) / 2;
    if (!left.isNull())
        painter.drawPixmap(ImageInset, top, left);
    if (!right.isNull())
        painter.drawPixmap(width() - ImageSize - ImageInset, top, right);
}

TCaptionPanel::TCaptionPanel(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
}

void TCaptionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor frame = palette().color(QPalette::Mid);
    painter.setPen(frame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect band(1, 1, width() - 2, CaptionHeight - 1);
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0, QColor(0xf5, 0xf8, 0xfc));
    shade.setColorAt(1, QColor(0xd9, 0xe2, 0xee));
    painter.fillRect(band, shade);
    painter.drawLine(1, CaptionHeight, width() - 2, CaptionHeight);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(band.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, title());
}

void TFitLabel::paintEvent(QPaintEvent *event)
{
    const QRect area = contentsRect();
    QFont shrunk = font();
    if (shrunk.pixelSize() <= 0 || fontMetrics().horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    for (int px = shrunk.pixelSize() - 1; px >= 7; --px) {
        shrunk.setPixelSize(px);
        if (QFontMetrics(shrunk).horizontalAdvance(text()) <= area.width())
            break;
    }
    QPainter painter(this);
    painter.setFont(shrunk);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, text());
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : TCaptionPanel(caption, parent)
    , m_group(new QButtonGroup(this))
    , m_columns(qMax(1, columns))
{
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), this);
        m_group->addButton(radio, i);
    }
    // idClicked comes from the user's click or key only; setChecked() does not emit it.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::itemClicked);
    arrangeButtons();
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *radio = m_group->button(index)) {
        radio->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

int TRadioGroup::count() const
{
    return int(m_group->buttons().size());
}

QAbstractButton *TRadioGroup::button(int index) const
{
    return m_group->button(index);
}

void TRadioGroup::setMaximumItemWidth(int width)
{
    m_maximumItemWidth = width;
    arrangeButtons();
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    TCaptionPanel::resizeEvent(event);
    arrangeButtons();
}

// Items fill the columns top to bottom in equal cells below the caption, so an item's
// row stays at a fixed place whatever the font; other controls are lined up with it.
void TRadioGroup::arrangeButtons()
{
    const int n = count();
    if (n == 0)
        return;
    const int perColumn = (n + m_columns - 1) / m_columns;
    const QRect area = rect().adjusted(4, CaptionHeight - 1, -4, -8);
    const int cellWidth = area.width() / m_columns;
    const int cellHeight = area.height() / perColumn;
    for (int i = 0; i < n; ++i) {
        QAbstractButton *radio = m_group->button(i);
        const QSize hint = radio->sizeHint();
        int w = qMin(hint.width(), cellWidth);
        if (m_maximumItemWidth >= 0)
            w = qMin(w, m_maximumItemWidth);
        const int h = qMin(hint.height(), qMax(cellHeight, 1));
        const int x = area.left() + (i / perColumn) * cellWidth;
        const int y = area.top() + (i % perColumn) * cellHeight + (cellHeight - h) / 2;
        radio->setGeometry(x, y, w, h);
    }
}

TPageControl::TPageControl(int tabsPerRow, QSize tabSize, QWidget *parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_tabs(new QButtonGroup(this))
    , m_stack(new QStackedWidget(this))
    , m_tabsPerRow(qMax(1, tabsPerRow))
    , m_tabSize(tabSize)
{
    m_tabs->setExclusive(true);
    connect(m_tabs, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            setCurrentIndex(id);
    });
    m_stack->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    // The tab buttons take the focus by Tab and switch by Space; Ctrl+Tab and
    // Ctrl+PageDown, Ctrl+Shift+Tab and Ctrl+PageUp step through the tabs from
    // anywhere on the page control. Shift+Tab comes as Backtab or as Tab with Shift.
    const auto onKeys = [this](std::initializer_list<QKeyCombination> keys, int delta) {
        for (const QKeyCombination key : keys) {
            auto *shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, delta] { step(delta); });
        }
    };
    onKeys({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, 1);
    onKeys({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp}, -1);
}

QWidget *TPageControl::addTab(const QString &sheetName, const QString &caption, const QIcon &icon)
{
    const int index = count();
    auto *button = new QToolButton(m_bar);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedSize(m_tabSize);
    button->installEventFilter(this);
    m_tabs->addButton(button, index);

    auto *sheet = new QWidget;
    sheet->setObjectName(sheetName);
    m_stack->addWidget(sheet);
    if (index == 0)
        button->setChecked(true);
    arrange();
    return sheet;
}

int TPageControl::count() const
{
    return m_stack->count();
}

int TPageControl::currentIndex() const
{
    return m_stack->currentIndex();
}

void TPageControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    if (QAbstractButton *button = m_tabs->button(index); button && !button->isChecked())
        button->setChecked(true);
    if (index == m_stack->currentIndex())
        return;
    emit sheetAboutToShow(index);
    m_stack->setCurrentIndex(index);
    emit currentChanged(index);
}

QWidget *TPageControl::sheet(int index) const
{
    return m_stack->widget(index);
}

QToolButton *TPageControl::tabButton(int index) const
{
    return qobject_cast<QToolButton *>(m_tabs->button(index));
}

int TPageControl::tabBarHeight() const
{
    const int rows = (count() + m_tabsPerRow - 1) / m_tabsPerRow;
    return qMax(rows, 1) * m_tabSize.height();
}

void TPageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TPageControl::arrange()
{
    const int barHeight = tabBarHeight();
    m_bar->setGeometry(0, 0, width(), barHeight);
    for (int i = 0; i < count(); ++i)
        m_tabs->button(i)->move((i % m_tabsPerRow) * m_tabSize.width(), (i / m_tabsPerRow) * m_tabSize.height());
    m_stack->setGeometry(0, barHeight, width(), qMax(0, height() - barHeight));
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    // Left and Right go along the tabs and wrap, from one row into the other; Qt
    // would only move to a neighbour in the same row. Up and Down stay Qt's.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            step(key->key() == Qt::Key_Right ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPageControl::step(int delta)
{
    const int n = count();
    if (n == 0)
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool onTabs = focus && m_bar->isAncestorOf(focus);
    const int index = ((currentIndex() + delta) % n + n) % n;
    if (onTabs) {
        // The focus first: checked while the old tab still had it, the old tab is
        // what a screen reader would say first.
        tabButton(index)->setFocus(Qt::TabFocusReason);
        setCurrentIndex(index);
        return;
    }
    setCurrentIndex(index);
    focusFirstControl(index);
    emit steppedInSheet(index);
}

// The first control after the tab's button in the keyboard order that is on the sheet.
void TPageControl::focusFirstControl(int index)
{
    QToolButton *button = tabButton(index);
    QWidget *page = sheet(index);
    for (QWidget *w = button->nextInFocusChain(); w && w != button; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    button->setFocus(Qt::TabFocusReason);
}

namespace {

// A focus frame of Qt's kind, so that assistive technology leaves it out of the
// window's tree; placed and painted here rather than by the style, which draws
// it on few platforms.
class TFocusRing final : public QFocusFrame
{
public:
    explicit TFocusRing(QWidget *parent)
        : QFocusFrame(parent)
    {
        setObjectName(QStringLiteral("focusOutline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int w = TFocusOutline::Width;
        painter.fillRect(QRect(0, 0, width(), w), TFocusOutline::color());
        painter.fillRect(QRect(0, height() - w, width(), w), TFocusOutline::color());
        painter.fillRect(QRect(0, w, w, height() - 2 * w), TFocusOutline::color());
        painter.fillRect(QRect(width() - w, w, w, height() - 2 * w), TFocusOutline::color());
    }
};

} // namespace

QColor TFocusOutline::color()
{
    // The deep blue of the program's icons; the caption bands are its light tints.
    return QColor(0x1e, 0x5a, 0xc8);
}

TFocusOutline *TFocusOutline::install()
{
    const QString name = QStringLiteral("focusOutlineKeeper");
    if (auto *made = qApp->findChild<TFocusOutline *>(name, Qt::FindDirectChildrenOnly))
        return made;
    auto *outline = new TFocusOutline(qApp);
    outline->setObjectName(name);
    outline->follow(QApplication::focusWidget());
    return outline;
}

TFocusOutline::TFocusOutline(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void TFocusOutline::follow(QWidget *focused)
{
    if (m_target)
        m_target->removeEventFilter(this);
    // The inner edit of a date or combo box stands for its box.
    while (focused && focused->parentWidget() && focused->parentWidget()->focusProxy() == focused)
        focused = focused->parentWidget();
    const bool ringable = focused && !focused->isWindow() && focused->parentWidget()
                          && !(focused->window()->windowType() == Qt::Popup);
    m_target = ringable ? focused : nullptr;
    if (!m_target) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    m_target->installEventFilter(this);
    place();
}

void TFocusOutline::place()
{
    if (!m_target)
        return;
    // Drawn in the nearest ancestor that has room for it: a control filling its
    // frame would hide the ring otherwise.
    QWidget *host = m_target->parentWidget();
    QRect around = m_target->geometry().adjusted(-Width, -Width, Width, Width);
    while (!host->isWindow() && host->parentWidget() && !host->rect().contains(around)) {
        around.translate(host->pos());
        host = host->parentWidget();
    }
    if (!m_ring)
        m_ring = new TFocusRing(host);
    else if (m_ring->parentWidget() != host)
        m_ring->setParent(host);
    m_ring->setGeometry(around);
    m_ring->setMask(QRegion(m_ring->rect()) - QRegion(m_ring->rect().adjusted(Width, Width, -Width, -Width)));
    m_ring->setVisible(m_target->isVisible());
    m_ring->raise();
}

bool TFocusOutline::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
