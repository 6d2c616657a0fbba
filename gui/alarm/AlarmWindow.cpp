/*
 * Builds the alarm rules window, the rule editor dialog, the tray menu and the tray tooltip, and
 * wires them to AlarmWatch. The window keeps a copy of the rules (m_rules) whose order matches the
 * list's rows. refresh reloads both from the history, keeps the selected rule by its id and then
 * re-derives the buttons' state. Each add, edit, toggle or removal goes through AlarmAccess and
 * then refresh, so after a successful write the list shows what the history holds. InstallAlarms
 * creates the watch, gives it a default notifier and keeps the tooltip current after each store.
 */
#include "gui/alarm/AlarmWindow.h"

#include "gui/alarm/TrayFigure.h"
#include "gui/online/OnlineServices.h"
#include "gui/access/ComboValue.h"
#include "gui/access/FocusFirst.h"
#include "gui/window/Accessibility.h"
#include "gui/window/FormMain.h"
#include "gui/model/SourceModel.h"
#include "core/compare/Comparison.h"
#include "core/csv/PeopleCsv.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// An empty description leaves any description the widget already has as it was.
void name(QWidget *w, const QString &objectName, const QString &accessible, const QString &description = {})
{
    w->setObjectName(objectName);
    w->setAccessibleName(accessible);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
}

QLabel *label(const QString &text, const QString &objectName, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    // The buddy lets the label's & mnemonic move the focus to the widget.
    l->setBuddy(buddy);
    return l;
}

// A list's description is its current line: Orca says a focused list's name and
// size but not its current line, and a list of one line gives no arrow to move.
void DescribeCurrentLine(QListWidget *list, const QString &help)
{
    const auto follow = [list, help] {
        const QListWidgetItem *item = list->currentItem();
        QString line = item ? item->text() : QString();
        // Trailing dots are dropped so the ". " joined below never gives two periods. A line made
        // only of dots counts as empty and shows just the help.
        while (line.endsWith(u'.'))
            line.chop(1);
        list->setAccessibleDescription(line.isEmpty() ? help : line + QStringLiteral(". ") + help);
    };
    QObject::connect(list, &QListWidget::currentRowChanged, list, follow);
    // Called once so the description is right before the first row change.
    follow();
}

QString itemName(int source, int row)
{
    // AnySource has no items of its own and borrows source 0's item names.
    return TrayItemName(source == Alarms::AnySource ? 0 : source, row);
}

// The items of a source: its currencies, or the gold kinds.
void fillItemCombo(QComboBox *combo, int source, int row)
{
    // Blocked so that clearing and refilling emit no index changes. ComboValueChanged then brings
    // the spoken description up to date, which the block would otherwise hide.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Each item's data is its row number, which callers read back as the rule's row.
    for (int r = 0; r < Sources::RowCount; ++r)
        combo->addItem(itemName(source, r), r);
    // Clamped into 0..RowCount-1: a row of -2 selects the first item, and a row of RowCount+5
    // selects the last.
    combo->setCurrentIndex(std::clamp(row, 0, Sources::RowCount - 1));
    ComboValueChanged(combo);
}

QString ruleLine(const Alarms::Rule &rule)
{
    QString text = Alarms::Describe(rule);
    if (!rule.enabled)
        text += QStringLiteral(" (kapalı)");
    else if (rule.fired)
        text += QStringLiteral(" (çaldı)");
    return text;
}

// Ceiling for a ChangesBy level. ReadLevel rejects anything above it.
constexpr double MaxPercent = 100;

} // namespace

// ---- the rule's editor ---------------------------------------------------------

TAlarmRuleDialog::TAlarmRuleDialog(const Alarms::Rule &rule, QWidget *parent)
    : QDialog(parent)
    , m_rule(rule)
{
    setObjectName(QStringLiteral("AlarmDuzenle1"));
    // An id of 0 marks a rule not yet saved.
    setWindowTitle(rule.id == 0 ? QStringLiteral("Alarm ekle") : QStringLiteral("Alarmı düzenle"));
    setAccessibleName(windowTitle());

    m_source = new QComboBox(this);
    name(m_source, QStringLiteral("AlarmKaynak1"), QStringLiteral("Kaynak"),
         QStringLiteral("Herhangi bir kaynak: on iki kaynağın karşılaştırmadaki en iyisi"));
    m_source->addItem(QStringLiteral("Herhangi bir kaynak"), Alarms::AnySource);
    for (int s = 0; s < Sources::Count; ++s)
        m_source->addItem(Sources::At(s).caption.toString(), s);
    // findData gives -1 for a source not in the list, and max turns that into the first entry, the
    // any-source one.
    m_source->setCurrentIndex(std::max(0, m_source->findData(rule.source)));
    // Records whose items m_item holds, so fillItems can tell on the next source change whether
    // the kind changed.
    m_itemsOf = m_source->currentData().toInt();

    m_item = new QComboBox(this);
    name(m_item, QStringLiteral("AlarmKalem1"), QStringLiteral("Döviz ya da altın"));
    fillItemCombo(m_item, rule.source, rule.row);

    m_side = new QComboBox(this);
    name(m_side, QStringLiteral("AlarmYon1"), QStringLiteral("Yön"));
    m_side->addItem(QStringLiteral("Alış"), int(Alarms::Side::Buy));
    m_side->addItem(QStringLiteral("Satış"), int(Alarms::Side::Sell));
    // Any side other than Buy shows as the sell entry.
    m_side->setCurrentIndex(rule.side == Alarms::Side::Buy ? 0 : 1);

    m_condition = new QComboBox(this);
    name(m_condition, QStringLiteral("AlarmKosul1"), QStringLiteral("Koşul"));
    m_condition->addItem(QStringLiteral("altına iner"), int(Alarms::Condition::Below));
    m_condition->addItem(QStringLiteral("üstüne çıkar"), int(Alarms::Condition::Above));
    m_condition->addItem(QStringLiteral("% değişir (kurulduğundan beri)"), int(Alarms::Condition::ChangesBy));
    m_condition->setCurrentIndex(std::max(0, m_condition->findData(int(rule.condition))));

    m_level = new QLineEdit(this);
    m_level->setObjectName(QStringLiteral("AlarmDuzey1"));
    m_level->setPlaceholderText(QStringLiteral("örn. 50,25"));
    // The label in front says lira or percent.
    m_level->setAccessibleName(QStringLiteral("Düzey"));
    m_level->setAccessibleDescription(QStringLiteral("Lira ya da yüzde, koşula göre; ondalık için virgül"));
    TellFocusBeforeSelection(m_level);
    // A level of 0 or less, as in a new rule, leaves the box empty so the placeholder shows.
    // Otherwise the level is written in Turkish form with up to 15 significant digits and the
    // group dots removed, so 1234.5 shows as 1234,5 rather than 1.234,5.
    if (rule.level > 0)
        m_level->setText(QLocale(QLocale::Turkish, QLocale::Turkey).toString(rule.level, 'g', 15).remove(u'.'));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("AlarmHata1"));
    m_error->setAccessibleName(QStringLiteral("Hata"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_error->setWordWrap(true);
    // Hidden until accept finds an error.
    m_error->hide();

    auto *form = new QFormLayout;
    form->addRow(label(QStringLiteral("&Kaynak:"), QStringLiteral("AlarmKaynakEtiketi1"), m_source, this), m_source);
    form->addRow(label(QStringLiteral("&Döviz / altın:"), QStringLiteral("AlarmKalemEtiketi1"), m_item, this), m_item);
    form->addRow(label(QStringLiteral("&Yön:"), QStringLiteral("AlarmYonEtiketi1"), m_side, this), m_side);
    form->addRow(label(QStringLiteral("K&oşul:"), QStringLiteral("AlarmKosulEtiketi1"), m_condition, this), m_condition);
    // Left without text here. conditionChanged sets it from the current condition.
    m_levelLabel = label(QString(), QStringLiteral("AlarmDuzeyEtiketi1"), m_level, this);
    form->addRow(m_levelLabel, m_level);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("AlarmDugmeleri1"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Kaydet"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("AlarmKaydet1"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("AlarmIptal1"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Alarmı kaydet"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TAlarmRuleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TAlarmRuleDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);

    // fillItemCombo above ran before this, so its ComboValueChanged found no timer.
    // SpeakComboValue itself sets the description from the current text.
    for (QComboBox *combo : {m_source, m_item, m_side, m_condition})
        SpeakComboValue(combo);
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { fillItems(m_source->currentData().toInt()); });
    connect(m_condition, &QComboBox::currentIndexChanged, this, &TAlarmRuleDialog::conditionChanged);
    // Called once to give the level label its text for the rule's condition.
    conditionChanged();
}

void TAlarmRuleDialog::fillItems(int source)
{
    // The row is kept across the currency sources; gold has rows of its own.
    const bool sameKind = (m_itemsOf == Sources::Gold) == (source == Sources::Gold);
    // Example: moving from a currency source to Gold resets the row to 0, and moving from Gold to
    // a currency source sets row 1. Between two non-gold sources, including the any-source entry,
    // the current row is kept.
    fillItemCombo(m_item, source, sameKind ? m_item->currentData().toInt() : (source == Sources::Gold ? 0 : 1));
    m_itemsOf = source;
}

void TAlarmRuleDialog::conditionChanged()
{
    const bool percent = m_condition->currentData().toInt() == int(Alarms::Condition::ChangesBy);
    m_levelLabel->setText(percent ? QStringLiteral("Yü&zde:") : QStringLiteral("Dü&zey (TL):"));
}

std::optional<double> TAlarmRuleDialog::ReadLevel(const QString &text, Alarms::Condition condition, QString *error)
{
    const bool percent = condition == Alarms::Condition::ChangesBy;
    const QString what = percent ? QStringLiteral("Yüzde") : QStringLiteral("Düzey");
    const auto fail = [error](const QString &words) {
        if (error)
            *error = words;
        return std::nullopt;
    };
    // Each failure writes one sentence to *error and returns nullopt. The sentence is named after
    // percent or level according to the condition. Checks run in order, so an empty box is
    // reported as empty, not as not a number.
    if (text.trimmed().isEmpty())
        return fail(what + QStringLiteral(" boş olamaz."));
    const std::optional<double> value = Compare::ParseAmount(text.trimmed());
    // isfinite also turns away an infinite or NaN result.
    if (!value || !std::isfinite(*value))
        return fail(what + QStringLiteral(" bir sayı olmalı, örneğin 50,25."));
    // Zero and negative values fail for both kinds. For example, -3 for a Below rule gives "Düzey
    // sıfırdan büyük olmalı."
    if (*value <= 0)
        return fail(what + QStringLiteral(" sıfırdan büyük olmalı."));
    // Only percentages have a ceiling: 150 for a ChangesBy rule fails, while 150 TL for Below
    // passes.
    if (percent && *value > MaxPercent)
        return fail(QStringLiteral("Yüzde en çok 100 olabilir."));
    return value;
}

void TAlarmRuleDialog::accept()
{
    // Starts from the original, so id, enabled and fired carry over and only the edited fields are
    // replaced.
    Alarms::Rule rule = m_rule;
    rule.source = m_source->currentData().toInt();
    rule.row = m_item->currentData().toInt();
    rule.side = Alarms::Side(m_side->currentData().toInt());
    rule.condition = Alarms::Condition(m_condition->currentData().toInt());
    QString error;
    const std::optional<double> level = ReadLevel(m_level->text(), rule.condition, &error);
    if (level) {
        rule.level = *level;
        // Checked only once the level has parsed, so this message never overwrites a bad level's
        // message.
        if (!Alarms::IsValid(rule))
            error = QStringLiteral("Bu kaynakla bu kalem birlikte seçilemez.");
    }
    // On any error the dialog stays open. The message is shown and announced, and the focus goes
    // to the level box with its text selected.
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
        m_level->setFocus();
        m_level->selectAll();
        Announce(this, error);
        return;
    }
    // m_rule is replaced only after every check has passed.
    m_rule = rule;
    QDialog::accept();
}

// ---- the window ----------------------------------------------------------------

TAlarmWindow::TAlarmWindow(TFormMain &form)
    : QWidget(&form, Qt::Window)
    , m_form(form)
{
    setObjectName(QStringLiteral("FormAlarmlar"));
    setWindowTitle(QStringLiteral("Alarmlar"));
    setAccessibleName(QStringLiteral("Alarmlar"));
    // Opened from the tray while the main window is hidden, its closing must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 420);

    m_tabs = new QTabWidget(this);
    name(m_tabs, QStringLiteral("AlarmSekmeleri1"), QStringLiteral("Alarmlar"));

    auto *rulesPage = new QWidget(m_tabs);
    rulesPage->setObjectName(QStringLiteral("KurallarSayfasi1"));
    m_list = new QListWidget(rulesPage);
    name(m_list, QStringLiteral("AlarmListesi1"), QStringLiteral("Alarm kuralları"));
    DescribeCurrentLine(m_list, QStringLiteral("Her kural bir kez çalar; koşul yeniden bozulunca tekrar kurulur"));
    m_add = new QPushButton(QStringLiteral("&Ekle…"), rulesPage);
    name(m_add, QStringLiteral("AlarmEkle1"), QStringLiteral("Alarm ekle"));
    m_edit = new QPushButton(QStringLiteral("&Düzenle…"), rulesPage);
    name(m_edit, QStringLiteral("AlarmDuzenleDugmesi1"), QStringLiteral("Seçili alarmı düzenle"));
    m_toggle = new QPushButton(QStringLiteral("Alarmı k&apat"), rulesPage);
    name(m_toggle, QStringLiteral("AlarmAcKapat1"), QStringLiteral("Seçili alarmı kapat"));
    m_remove = new QPushButton(QStringLiteral("&Sil"), rulesPage);
    name(m_remove, QStringLiteral("AlarmSil1"), QStringLiteral("Seçili alarmı sil"));
    auto *ruleButtons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_toggle, m_remove})
        ruleButtons->addWidget(b);
    ruleButtons->addStretch();
    auto *rulesLayout = new QHBoxLayout(rulesPage);
    rulesLayout->addWidget(m_list, 1);
    rulesLayout->addLayout(ruleButtons);
    m_tabs->addTab(rulesPage, QStringLiteral("&Kurallar"));

    m_fired = new QListWidget(m_tabs);
    name(m_fired, QStringLiteral("CalanAlarmlar1"), QStringLiteral("Çalan alarmlar"));
    DescribeCurrentLine(m_fired, QStringLiteral("En yenisi üstte"));
    m_tabs->addTab(m_fired, QStringLiteral("Ça&lan alarmlar"));
    // The pages' stack is unnamed filler a screen reader passes over, not
    // "layered pane" at every entry into a page.
    if (auto *stack = m_tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
        SetAccessibleRole(stack, QAccessible::Client);

    // The tray icon's item.
    m_traySource = new QComboBox(this);
    name(m_traySource, QStringLiteral("TepsiKaynak1"), QStringLiteral("Tepsi simgesinin kaynağı"));
    for (int s = 0; s < Sources::Count; ++s)
        m_traySource->addItem(Sources::At(s).caption.toString(), s);
    m_trayItem = new QComboBox(this);
    name(m_trayItem, QStringLiteral("TepsiKalem1"), QStringLiteral("Tepsi simgesinin dövizi ya da altını"));
    const TrayPick pick = LoadTrayPick();
    m_traySource->setCurrentIndex(pick.source);
    fillItemCombo(m_trayItem, pick.source, pick.row);
    SpeakComboValue(m_traySource);
    SpeakComboValue(m_trayItem);
    auto *trayRow = new QHBoxLayout;
    trayRow->addWidget(label(QStringLiteral("&Tepsi simgesinde:"), QStringLiteral("TepsiEtiketi1"), m_traySource, this));
    trayRow->addWidget(m_traySource, 1);
    // On Linux a combo box is named by its label, else by its value alone.
    trayRow->addWidget(label(QStringLiteral("Kalem:"), QStringLiteral("TepsiKalemEtiketi1"), m_trayItem, this));
    trayRow->addWidget(m_trayItem, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("AlarmDurum1"));
    m_status->setAccessibleName(QStringLiteral("Durum"));
    m_status->setWordWrap(true);

    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    name(close, QStringLiteral("AlarmPencereKapat1"), QStringLiteral("Pencereyi kapat"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(trayRow);
    layout->addLayout(bottom);

    connect(m_add, &QPushButton::clicked, this, [this] { addRule(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editRule(); });
    connect(m_list, &QListWidget::itemActivated, this, [this] { editRule(); });
    connect(m_toggle, &QPushButton::clicked, this, &TAlarmWindow::toggleRule);
    connect(m_remove, &QPushButton::clicked, this, &TAlarmWindow::removeRule);
    connect(m_list, &QListWidget::currentRowChanged, this, &TAlarmWindow::selectionChanged);
    connect(m_traySource, &QComboBox::currentIndexChanged, this, [this] {
        const int source = m_traySource->currentIndex();
        const int row = m_trayItem->currentData().toInt();
        // Compared against the saved pick, which still holds the previous source here, because
        // fillTrayItems saves the new one only afterwards.
        const bool sameKind = (source == Sources::Gold) == (LoadTrayPick().source == Sources::Gold);
        fillItemCombo(m_trayItem, source, sameKind ? row : (source == Sources::Gold ? 0 : 1));
        // fillItemCombo blocks m_trayItem's signals, so the save and the tooltip update are called
        // here by hand.
        fillTrayItems();
    });
    connect(m_trayItem, &QComboBox::currentIndexChanged, this, &TAlarmWindow::fillTrayItems);
    // Called once so the edit, toggle and remove buttons start disabled while the list is still
    // empty.
    selectionChanged();
}

// The pick saved and the tooltip told.
void TAlarmWindow::fillTrayItems()
{
    // Both combo boxes are read and saved together. trayPickChanged lets the connection made in
    // OpenAlarmWindow refresh the tray tooltip.
    SaveTrayPick({m_traySource->currentIndex(), m_trayItem->currentData().toInt()});
    emit trayPickChanged();
}

void TAlarmWindow::refresh()
{
    const QString historyPath = m_form.environment().historyPath;
    QString error;
    // The selected id is taken before m_rules is replaced, because selected() points into it.
    const qint64 current = selected() ? selected()->id : 0;
    const auto rules = AlarmAccess::Rules(historyPath, &error);
    // A failed read empties the list, and error carries the reason to the status line.
    m_rules = rules.value_or(QList<Alarms::Rule>{});
    {
        // Blocked so that selectionChanged and the list's description run once after the fill
        // rather than for each row.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const Alarms::Rule &rule : m_rules) {
            m_list->addItem(ruleLine(rule));
            if (rule.id == current)
                m_list->setCurrentRow(m_list->count() - 1);
        }
        // If the old rule is gone, or nothing was selected, the first row is chosen.
        if (m_list->currentRow() < 0 && m_list->count() > 0)
            m_list->setCurrentRow(0);
    }
    // The filling was quiet; the current line's description follows it now.
    emit m_list->currentRowChanged(m_list->currentRow());
    m_fired->clear();
    // error is shared: a failure here overwrites the rules' message, or sets one if the rules
    // loaded.
    if (const auto fired = AlarmAccess::Fired(historyPath, &error)) {
        for (const AlarmAccess::FiredLine &line : *fired)
            m_fired->addItem(PeopleCsv::Stamp(line.at) + QStringLiteral(" — ") + line.text);
    }
    // The placeholder keeps the list from being empty, so setCurrentRow(0) below always finds a
    // row.
    if (m_fired->count() == 0)
        m_fired->addItem(QStringLiteral("Henüz çalan alarm yok."));
    m_fired->setCurrentRow(0);
    // The hint shows only for an empty history read without error. If either read failed, the
    // status line shows that error instead.
    if (m_rules.isEmpty() && error.isEmpty())
        m_status->setText(QStringLiteral("Alarm yok. Eklemek için Ekle düğmesi (Alt+E)."));
    else
        m_status->setText(error);
    selectionChanged();
}

const Alarms::Rule *TAlarmWindow::selected() const
{
    const int row = m_list ? m_list->currentRow() : -1;
    // The pointer points into m_rules and holds only until the next refresh replaces the list.
    return row >= 0 && row < m_rules.size() ? &m_rules[row] : nullptr;
}

void TAlarmWindow::selectionChanged()
{
    const Alarms::Rule *rule = selected();
    for (QPushButton *b : {m_edit, m_toggle, m_remove})
        b->setEnabled(rule != nullptr);
    // With no rule selected, the disabled button keeps its closing label.
    const bool on = !rule || rule->enabled;
    m_toggle->setText(on ? QStringLiteral("Alarmı k&apat") : QStringLiteral("Alarmı &aç"));
    m_toggle->setAccessibleName(on ? QStringLiteral("Seçili alarmı kapat") : QStringLiteral("Seçili alarmı aç"));
}

bool TAlarmWindow::ask(TAlarmRuleDialog &dialog, const Ask &answer)
{
    // A non-empty answer stands in for the modal exec, deciding the dialog's outcome without
    // running it.
    return answer ? answer(dialog) : dialog.exec() == QDialog::Accepted;
}

void TAlarmWindow::failed(const QString &error)
{
    m_status->setText(error);
    Announce(this, error);
}

void TAlarmWindow::save(const Alarms::Rule &rule, const QString &said)
{
    QString error;
    const std::optional<qint64> id = AlarmAccess::Save(m_form.environment().historyPath, rule, &error);
    if (!id) {
        failed(error);
        return;
    }
    refresh();
    // After refresh, the saved rule is selected by the id the history returned; for a new rule,
    // that id is known only now.
    for (int row = 0; row < m_rules.size(); ++row) {
        if (m_rules[row].id == *id)
            m_list->setCurrentRow(row);
    }
    // Overwrites whatever refresh put in the status line.
    m_status->setText(said);
    Announce(this, said);
}

void TAlarmWindow::addRule(const Ask &answer)
{
    Alarms::Rule rule;
    rule.row = 1; // the dollar, the sell, at any source: the common wish
    TAlarmRuleDialog dialog(rule, this);
    if (ask(dialog, answer))
        save(dialog.rule(), QStringLiteral("Alarm kuruldu: ") + Alarms::Describe(dialog.rule()));
    // The focus returns to the list whether the dialog was accepted or not.
    m_list->setFocus();
}

void TAlarmWindow::editRule(const Ask &answer)
{
    const Alarms::Rule *rule = selected();
    if (!rule)
        return;
    TAlarmRuleDialog dialog(*rule, this);
    if (ask(dialog, answer))
        save(dialog.rule(), QStringLiteral("Alarm değiştirildi: ") + Alarms::Describe(dialog.rule()));
    m_list->setFocus();
}

void TAlarmWindow::toggleRule()
{
    const Alarms::Rule *current = selected();
    if (!current)
        return;
    Alarms::Rule rule = *current;
    rule.enabled = !rule.enabled;
    // The message is built from the toggled copy, because save's refresh replaces the rule that
    // current points to.
    save(rule, (rule.enabled ? QStringLiteral("Alarm açıldı: ") : QStringLiteral("Alarm kapatıldı: ")) + Alarms::Describe(rule));
}

void TAlarmWindow::removeRule()
{
    const Alarms::Rule *rule = selected();
    if (!rule)
        return;
    // Composed before the removal, because refresh replaces m_rules and rule stops pointing at a
    // live entry.
    const QString said = QStringLiteral("Alarm silindi: ") + Alarms::Describe(*rule);
    QString error;
    if (!AlarmAccess::Remove(m_form.environment().historyPath, rule->id, &error)) {
        failed(error);
        return;
    }
    refresh();
    m_status->setText(said);
    Announce(this, said);
    m_list->setFocus();
}

void TAlarmWindow::showEvent(QShowEvent *event)
{
    // Each showing reloads from the history, so firings and changes made while the window was
    // hidden appear.
    refresh();
    QWidget::showEvent(event);
}

void TAlarmWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window only without modifiers.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // Delete removes the selected rule only while the list has the focus, so in other widgets the
    // key keeps its usual meaning.
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        removeRule();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- installation ----------------------------------------------------------------

TAlarmWindow *OpenAlarmWindow(TFormMain &form)
{
    // One window per form: an existing child is reused, so the tooltip connection below is made
    // only once.
    auto *window = form.findChild<TAlarmWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new TAlarmWindow(form);
        QObject::connect(window, &TAlarmWindow::trayPickChanged, &form, [&form] { RefreshTrayToolTip(form); });
    }
    // show() gives a window that is already visible no showEvent, so that window is refreshed
    // here.
    if (window->isVisible())
        window->refresh();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void RefreshTrayToolTip(TFormMain &form)
{
    QSystemTrayIcon *tray = form.trayIcon();
    if (!tray)
        return;
    RateStoreSnapshot store;
    try {
        // Uses Snapshot, where the alarm check uses CheckedSnapshot. On an exception, store stays
        // default-constructed.
        store = RateStore(form.environment().storePath()).Snapshot();
    } catch (const std::exception &) {
        // An unusable folder: the tooltip says the item has no figures yet.
    }
    tray->setToolTip(TrayToolTip(store, LoadTrayPick()));
}

namespace {

// Göster, Güncelle, Alarmlar, Çıkış. "Güncelle" runs every rate source: the window
// is usually hidden then, with no tab in sight, and the alarms watch them all.
void installTrayMenu(TFormMain &form)
{
    QSystemTrayIcon *tray = form.trayIcon();
    if (!tray)
        return;
    auto *menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("TepsiMenusu1"));
    menu->setAccessibleName(QStringLiteral("Tarvena"));
    const auto item = [menu](const QString &text, const char *objectName, auto slot) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(objectName));
        // The menu is the connection's context, so each action's slot is disconnected when the
        // menu is destroyed with the form.
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    item(QStringLiteral("&Göster"), "TepsiGoster1", [&form] { form.restoreFromTray(); });
    // Asks every source's model to update, in source order.
    item(QStringLiteral("G&üncelle"), "TepsiGuncelle1", [&form] {
        for (int source = 0; source < Sources::Count; ++source)
            form.models().at(source).askUpdate();
    });
    item(QStringLiteral("&Alarmlar"), "TepsiAlarmlar1", [&form] { OpenAlarmWindow(form); });
    menu->addSeparator();
    item(QStringLiteral("Çı&kış"), "TepsiCikis1", [&form] {
        form.close();
        QCoreApplication::quit();
    });
    tray->setContextMenu(menu);
}

} // namespace

void InstallAlarms(TFormMain &form, AlarmWatch::Hooks hooks)
{
    // The default notifier allows 2000 ms per notification and returns false when the online
    // module cannot load. In that case, that firing and the rest go to the tray message.
    if (!hooks.notify)
        hooks.notify = [](const QString &summary, const QString &body) {
            // D-Bus comes with the online module, as the history does.
            OnlineServices *online = Online();
            return online && online->sendNotification(summary, body, 2000);
        };
    auto *watch = new AlarmWatch(form, std::move(hooks));
    // Only a visible window is refreshed; a hidden one refreshes on its next show.
    QObject::connect(watch, &AlarmWatch::fired, &form, [&form] {
        if (auto *window = form.findChild<TAlarmWindow *>(QString(), Qt::FindDirectChildrenOnly); window && window->isVisible())
            window->refresh();
    });
    // The menu action is looked up by object name. If it is absent, nothing is connected here.
    if (auto *action = form.findChild<QAction *>(QStringLiteral("Alarmlar1")))
        QObject::connect(action, &QAction::triggered, &form, [&form] { OpenAlarmWindow(form); });
    installTrayMenu(form);
    // Sets the tooltip once now; the connection below sets it again after every store.
    RefreshTrayToolTip(form);
    QObject::connect(&form, &TFormMain::ratesStored, &form, [&form] { RefreshTrayToolTip(form); });
}
