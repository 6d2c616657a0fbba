#include "gui/window/Accessibility.h"
#include "gui/access/ComboValue.h"
#include "gui/window/ImageList.h"

#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "core/sources/Sources.h"
#include "core/util/DecimalSeparator.h"
#include "core/store/RateStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <mutex>

namespace {

constexpr const char *RoleProperty = "tarvenaAccessibleRole";
constexpr const char *DescriptionProperty = "tarvenaDescribedBy";
constexpr const char *StatusProperty = "tarvenaStatusLine";

QString joinedTexts(const QList<const QLabel *> &labels)
{
    QStringList parts;
    for (const QLabel *label : labels) {
        if (label && !label->text().simplified().isEmpty())
            parts.append(label->text().simplified());
    }
    return parts.join(QStringLiteral(" "));
}

// Qt's own button interface cannot be given a changing description or another role,
// so the marked buttons get this one.
class TButtonAccessible final : public QAccessibleWidget
{
public:
    TButtonAccessible(QAbstractButton *button, QAccessible::Role role, QLabel *describedBy, QLabel *status)
        : QAccessibleWidget(button, role)
        , m_describedBy(describedBy)
        , m_status(status)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        if (t == QAccessible::Description && (m_describedBy || m_status) && widget()->accessibleDescription().isEmpty())
            return joinedTexts({m_describedBy.data(), m_status.data()});
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QAbstractButton *b = button();
        s.pressed = b->isDown();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
            if (role() == QAccessible::PageTab) {
                s.selectable = true;
                s.selected = b->isChecked();
            }
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names.append(pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QPointer<QLabel> m_describedBy;
    QPointer<QLabel> m_status;
};

// A widget that is not a button in another role: a label acting as a link (pressed
// as by Return, the key it answers to) or a notification.
class TRoleAccessible final : public QAccessibleWidget
{
public:
    TRoleAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Link)
            s.linked = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (role() == QAccessible::Link && widget()->isEnabled())
            names.append(pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && role() == QAccessible::Link) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &press);
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A read-only figure box: its value as a Turkish reader must hear it ("51,614
// lira", where the box shows "51.614  TL") and its trend as the description. The
// text a screen reader reads from the box is that value too; what is painted stays.
class TFigureAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TFigureAccessible(TImageEdit *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            return spoken();
        case QAccessible::Description: {
            const QString own = widget()->accessibleDescription();
            const QString trend = ImageList::TrendWordOfPicture(box()->rightImage());
            return own.isEmpty() ? trend : trend.isEmpty() ? own : own + QStringLiteral(", ") + trend;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        return s;
    }

    // The text interface, over the spoken value: no selection, the caret at its start.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = spoken();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = qBound(startOffset, endOffset < 0 ? int(all.size()) : endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spoken().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TImageEdit *box() const { return static_cast<TImageEdit *>(widget()); }
    QString spoken() const { return Sources::SpokenFigure(box()->text(), DecimalSeparator); }
};

QAccessibleInterface *widgetFactory(const QString &className, QObject *object)
{
    // Asked once per class up the hierarchy; answer at the object's own class only.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *box = qobject_cast<TImageEdit *>(object); box && box->isReadOnly())
        return new TFigureAccessible(box);
    const QVariant role = object->property(RoleProperty);
    auto *widget = qobject_cast<QWidget *>(object);
    if (!role.isValid() || !widget)
        return nullptr;
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        auto *label = qobject_cast<QLabel *>(object->property(DescriptionProperty).value<QObject *>());
        auto *status = qobject_cast<QLabel *>(object->property(StatusProperty).value<QObject *>());
        return new TButtonAccessible(button, QAccessible::Role(role.toInt()), label, status);
    }
    return new TRoleAccessible(widget, QAccessible::Role(role.toInt()));
}

void installFactory()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&widgetFactory); });
}

// Setting a widget's text may already have made and kept Qt's own interface: drop it.
template<class Ours>
void dropForeignInterface(QWidget *widget)
{
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget); made && !dynamic_cast<Ours *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void name(QWidget *w, const QString &text, const QString &description = QString())
{
    w->setAccessibleName(text);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
}

QString updateButtonName(const QString &source)
{
    return QStringLiteral("Güncelle — ") + source;
}

// One Tab stop after another; radio items are all chained, their group lets only the
// checked one take the focus by Tab.
void chain(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void appendItems(QList<QWidget *> &order, const TRadioGroup *group)
{
    for (int i = 0; i < group->count(); ++i)
        order.append(group->button(i));
}

// A group of exclusive buttons is one Tab stop, its checked button (the first when
// none is), and the arrows move within it. Qt gives that stop only after a button
// of the group has had the focus once, and keeps it there when the choice is made
// by the program; so it is set here and follows every change.
void oneTabStop(const QList<QAbstractButton *> &buttons)
{
    if (buttons.isEmpty())
        return;
    const auto follow = [buttons] {
        QAbstractButton *stop = buttons.first();
        for (QAbstractButton *b : buttons) {
            if (b->isChecked())
                stop = b;
        }
        for (QAbstractButton *b : buttons)
            b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QAbstractButton *b : buttons)
        QObject::connect(b, &QAbstractButton::toggled, buttons.first()->parentWidget(), follow);
    follow();
}

void oneTabStop(const TRadioGroup *group)
{
    QList<QAbstractButton *> items;
    for (int i = 0; i < group->count(); ++i)
        items.append(group->button(i));
    oneTabStop(items);
}

// Names follow one scheme: the source, then the row or currency, then the column
// ("AkBank ABD Doları satış", "TCMB sonuç EURO"); buttons say their action and source.
QList<QWidget *> nameCurrencyTab(TFormMain &form, int page, TEnterPresses *enter)
{
    const CurrencyTabControls &tab = CurrencyTabTable()[size_t(page)];
    const QString &source = tab.caption;
    const QString blank = QStringLiteral(" ");
    const QStringList &currencies = CurrencySpokenNames();
    QList<QWidget *> order;

    auto *date = form.control<QDateEdit>("tarih");
    if (form.control(tab.sheet)->isAncestorOf(date)) {
        name(date, source + QStringLiteral(" bülten tarihi"));
        order.append(date);
    }
    auto *update = form.control<QAbstractButton>(tab.updateButton);
    auto *stamp = form.control<QLabel>(tab.lastUpdateLabel);
    SetAccessibleButton(update, QAccessible::Button, stamp, form.control<QLabel>(FailureLineName(page)));
    name(update->parentWidget(), source + QStringLiteral(" güncelleme tarihi"));
    name(update, updateButtonName(source));
    enter->add(update);
    order.append(update);

    name(form.control(tab.ratePanel), source + QStringLiteral(" güncel kurlar"));
    for (int r = 0; r < RateRows; ++r) {
        const QString row = source + blank + currencies.at(r + 1);
        QWidget *sell = form.control(tab.sellBoxes[size_t(r)]);
        QWidget *buy = form.control(tab.buyBoxes[size_t(r)]);
        name(sell, row + QStringLiteral(" satış"));
        name(buy, row + QStringLiteral(" alış"));
        order << sell << buy;
    }

    QWidget *amount = form.control(tab.amountEdit);
    auto *calc = form.control<QAbstractButton>(tab.calcButton);
    name(amount->parentWidget(), source + QStringLiteral(" miktar ve hesaplama"));
    name(amount, source + QStringLiteral(" miktar"));
    name(calc, QStringLiteral("Hesapla — ") + source,
         QStringLiteral("Miktarı seçilen para biriminden ") + source + QStringLiteral(" alış kurlarıyla çevirir"));
    enter->add(calc);
    order << amount << calc;

    auto *decimals = form.control<TRadioGroup>(tab.decimalsGroup);
    name(decimals, source + QStringLiteral(" kuruş hanesi"));
    for (int i = 0; i < decimals->count(); ++i) {
        name(decimals->button(i), QString::number(i + 1) + QStringLiteral(" hane"));
        enter->add(decimals->button(i));
    }
    oneTabStop(decimals);
    appendItems(order, decimals);

    auto *currency = form.control<TRadioGroup>(tab.currencyGroup);
    name(currency, source + QStringLiteral(" çapraz kur para birimi"));
    for (int i = 0; i < currency->count(); ++i) {
        name(currency->button(i), currencies.at(i));
        enter->add(currency->button(i));
    }
    oneTabStop(currency);
    appendItems(order, currency);

    for (int i = 0; i < CalcCurrencyCount; ++i) {
        QWidget *result = form.control(tab.resultBoxes[size_t(i)]);
        name(result, source + QStringLiteral(" sonuç ") + currencies.at(i));
        order.append(result);
    }
    return order;
}

QList<QWidget *> nameGoldTab(TFormMain &form, TEnterPresses *enter)
{
    const QString source = QStringLiteral("Altın");
    QList<QWidget *> order;
    auto *update = form.control<QAbstractButton>("bsSkinSpeedButton24");
    SetAccessibleButton(update, QAccessible::Button, form.control<QLabel>("bsSkinStdLabel144"),
                        form.control<QLabel>(FailureLineName(Sources::Gold)));
    name(update->parentWidget(), source + QStringLiteral(" güncelleme tarihi"));
    name(update, updateButtonName(source));
    enter->add(update);
    order.append(update);
    name(form.control("bsSkinExPanel37"), QStringLiteral("Altın fiyatları"));
    for (const GoldRow &row : GoldRows()) {
        QWidget *sell = form.control(row.sellBox);
        QWidget *buy = form.control(row.buyBox);
        name(sell, row.spoken + QStringLiteral(" satış"));
        name(buy, row.spoken + QStringLiteral(" alış"));
        order << sell << buy;
    }
    return order;
}

QList<QWidget *> nameFuelTab(TFormMain &form, TEnterPresses *enter)
{
    auto *cities = form.control<QComboBox>("bsSkinComboBox1");
    auto *update = form.control<QAbstractButton>("bsSkinSpeedButton25");
    auto *list = form.control<QTreeWidget>("lv");
    name(cities, QStringLiteral("Şehir"));
    // Qt names a combo box by its entry on Linux; its label comes from the buddy relation.
    name(form.control<QLabel>(FuelSheetControls().cityLabel), QStringLiteral("Şehir"));
    SpeakComboValue(cities);
    name(cities->parentWidget(), QStringLiteral("Akaryakıt şehri"));
    name(update, QStringLiteral("Güncelle — Akaryakıt"), QStringLiteral("Seçilen şehrin akaryakıt fiyatlarını getirir"));
    enter->add(update);
    name(list, QStringLiteral("Akaryakıt fiyatları"));
    return {cities, update, list};
}

// Alt+H opens the only menu on every platform, not only where the style lets Alt
// alone reach the menu bar.
void openMenuByKey(TFormMain &form, QMenuBar *bar, QMenu *about)
{
    name(bar, QStringLiteral("Ana menü"));
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_H), &form);
    QObject::connect(shortcut, &QShortcut::activated, bar, [bar, about] { bar->setActiveAction(about->menuAction()); });
    // F10 opens the first menu, as on other desktops' programs.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), &form);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });
}

// A notification sends an alert whenever it appears: shown, it is what is going on.
class TAlertOnShow final : public QObject
{
public:
    explicit TAlertOnShow(QWidget *watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleEvent alert(watched, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        return false;
    }
};

} // namespace

namespace {

class HideWithWindow final : public QObject
{
public:
    explicit HideWithWindow(QWidget *note)
        : QObject(note)
        , m_note(note)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_note->hide();
        return false;
    }

private:
    QWidget *m_note;
};

} // namespace

void Announce(QWidget *window, const QString &text)
{
    const QString name = QStringLiteral("duyuru");
    auto *note = window->findChild<QFrame *>(name, Qt::FindDirectChildrenOnly);
    if (!note) {
        // One pixel, nothing painted: it is there for screen readers only.
        note = new QFrame(window);
        note->setObjectName(name);
        note->setGeometry(0, 0, 1, 1);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *label = new QLabel(note);
        label->setObjectName(QStringLiteral("duyuruMetni"));
        label->setGeometry(0, 0, 1, 1);
        QPalette clear = label->palette();
        clear.setColor(QPalette::WindowText, Qt::transparent);
        label->setPalette(clear);
        SetAccessibleRole(note, QAccessible::Notification);
        new TAlertOnShow(note);
        // Put away with its window: shown again with it, it would be said again.
        window->installEventFilter(new HideWithWindow(note));
    }
    note->findChild<QLabel *>()->setText(text);
    note->setAccessibleName(text);
    // Shown anew for every text: a screen reader speaks a notification as it appears
    // (the AT-SPI bridge of Qt 6.4 passes on showing, not the alert itself).
    note->hide();
    note->show();
}

void TEnterPresses::add(QAbstractButton *button)
{
    button->installEventFilter(this);
}

bool TEnterPresses::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void SetAccessibleButton(QAbstractButton *button, int role, QLabel *describedBy, QLabel *status)
{
    installFactory();
    button->setProperty(RoleProperty, role);
    button->setProperty(DescriptionProperty, QVariant::fromValue(static_cast<QObject *>(describedBy)));
    button->setProperty(StatusProperty, QVariant::fromValue(static_cast<QObject *>(status)));
    dropForeignInterface<TButtonAccessible>(button);
}

void SetAccessibleRole(QWidget *widget, int role)
{
    installFactory();
    widget->setProperty(RoleProperty, role);
    dropForeignInterface<TRoleAccessible>(widget);
}

void MakeMainWindowAccessible(TFormMain &form, const MainWindowFrame &frame)
{
    auto *enter = new TEnterPresses(&form);
    enter->setObjectName(QStringLiteral("enterPresses"));
    TPageControl *pages = frame.pages;
    QList<QAbstractButton *> tabButtons;
    for (int i = 0; i < pages->count(); ++i) {
        QToolButton *tab = pages->tabButton(i);
        SetAccessibleButton(tab, QAccessible::PageTab);
        name(tab, tab->text(), QStringLiteral("%1 / %2").arg(i + 1).arg(pages->count()));
        enter->add(tab);
        tabButtons.append(tab);
    }
    oneTabStop(tabButtons);
    // The sheets' stack is no place of its own: unnamed filler, which a screen reader
    // passes over, not "layered pane" at every entry into a sheet.
    if (auto *stack = pages->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
        SetAccessibleRole(stack, QAccessible::Client);
    // Ctrl+Tab from within a sheet lands on a control of the next: its tab is said.
    QObject::connect(pages, &TPageControl::steppedInSheet, &form, [&form, pages](int index) {
        Announce(&form, pages->tabButton(index)->text() + QStringLiteral(" sayfası, %1 / %2").arg(index + 1).arg(pages->count()));
    });
    openMenuByKey(form, frame.menuBar, frame.aboutMenu);

    // The busy panel says the update has started as it appears; focus on it while a
    // run has taken away the button that had it (see the update binding).
    TFocusOutline::install();
    QWidget *busy = frame.busyPanel;
    SetAccessibleRole(busy, QAccessible::Notification);
    name(busy, QStringLiteral("Güncelleniyor, lütfen bekleyiniz"));
    new TAlertOnShow(busy);
}

void MakeSheetAccessible(TFormMain &form, TPageControl &pages, int page)
{
    auto *enter = form.findChild<TEnterPresses *>(QStringLiteral("enterPresses"), Qt::FindDirectChildrenOnly);
    QList<QWidget *> order;
    if (page < int(CurrencyTabTable().size()))
        order = nameCurrencyTab(form, page, enter);
    else if (page == GoldSheet)
        order = nameGoldTab(form, enter);
    else
        order = nameFuelTab(form, enter);
    // The tab's button, then its sheet: top to bottom, left part before right part.
    order.prepend(pages.tabButton(page));
    chain(order);
}
