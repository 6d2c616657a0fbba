#include "gui/window/Widgets.h"

#include "gui/window/ImageList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeySequence>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>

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
    painter.drawText(band.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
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
    // Ctrl+Shift+Tab step through the tabs from anywhere on the page control.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { step(1); });
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [this] { step(-1); });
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

void TPageControl::step(int delta)
{
    const int n = count();
    if (n > 0)
        setCurrentIndex(((currentIndex() + delta) % n + n) % n);
}
