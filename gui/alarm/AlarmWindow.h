#pragma once
#include "gui/alarm/AlarmWatch.h"
#include "core/alarm/AlarmRules.h"

#include <QDialog>
#include <QWidget>

class TFormMain;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// One rule's editor: item, side, source, condition and level. Accepted only with
// a sound rule; what is wrong is said in Turkish beside the fields.
class TAlarmRuleDialog final : public QDialog
{
    Q_OBJECT
public:
    TAlarmRuleDialog(const Alarms::Rule &rule, QWidget *parent);
    Alarms::Rule rule() const { return m_rule; }
    void accept() override;
    // The level as typed ("50,25" or "50.25"); nullopt with *error when unsound.
    static std::optional<double> ReadLevel(const QString &text, Alarms::Condition condition, QString *error);

private:
    void fillItems(int source);
    void conditionChanged();

    Alarms::Rule m_rule;
    QComboBox *m_source = nullptr;
    QComboBox *m_item = nullptr;
    int m_itemsOf = 0; // the source whose items m_item lists
    QComboBox *m_side = nullptr;
    QComboBox *m_condition = nullptr;
    QLabel *m_levelLabel = nullptr;
    QLineEdit *m_level = nullptr;
    QLabel *m_error = nullptr;
};

// "Alarmlar": the rules kept in the history database (shared with the command
// line), the alarms that have fired, and the item the tray icon shows. Built when
// first opened; reads the database again when shown and after every check.
class TAlarmWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit TAlarmWindow(TFormMain &form);

    void refresh();
    // The selected rule's actions, as the buttons do them; edit and add ask with
    // the dialog (ask: the dialog's answer, for tests; empty: exec()).
    using Ask = std::function<bool(TAlarmRuleDialog &)>;
    void addRule(const Ask &ask = {});
    void editRule(const Ask &ask = {});
    void toggleRule();
    void removeRule();

signals:
    // The tray's item was picked anew.
    void trayPickChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const Alarms::Rule *selected() const;
    bool ask(TAlarmRuleDialog &dialog, const Ask &answer);
    void save(const Alarms::Rule &rule, const QString &said);
    void selectionChanged();
    void fillTrayItems();
    void failed(const QString &error);

    TFormMain &m_form;
    QList<Alarms::Rule> m_rules;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_list = nullptr;
    QListWidget *m_fired = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_toggle = nullptr;
    QPushButton *m_remove = nullptr;
    QComboBox *m_traySource = nullptr;
    QComboBox *m_trayItem = nullptr;
    QLabel *m_status = nullptr;
};

// The "Alarmlar" menu item, the check after every stored run and the tray icon's
// menu and tooltip. hooks: the desktop notification and the tray's message
// (empty notify: the freedesktop service on the session bus).
void InstallAlarms(TFormMain &form, AlarmWatch::Hooks hooks = {});
// The window of the main window, built and shown if need be, raised.
TAlarmWindow *OpenAlarmWindow(TFormMain &form);
// The tray icon's tooltip read again from the store.
void RefreshTrayToolTip(TFormMain &form);
