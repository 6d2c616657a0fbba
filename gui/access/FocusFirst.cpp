/*
 * Installs an event filter on a line edit. For focus gained by Tab, Backtab or a shortcut, the
 * filter swaps the focus-in for one carrying OtherFocusReason and selects the text on the next
 * event-loop pass instead. The filter object is parented to the edit, so it lives exactly as long
 * as the edit.
 */
#include "gui/access/FocusFirst.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class FocusFirst final : public QObject
{
public:
    explicit FocusFirst(QLineEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // m_passing lets the substitute event sent below pass through this filter untouched
        // instead of being caught again.
        if (event->type() != QEvent::FocusIn || m_passing)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        // A plain focus does not select; the selection follows once the focus is out.
        m_passing = true;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_edit, &plain);
        m_passing = false;
        QTimer::singleShot(0, m_edit, [edit = m_edit] {
            // Skipped if the focus moved on meanwhile, or if a selection already exists.
            if (edit->hasFocus() && !edit->hasSelectedText())
                edit->selectAll();
        });
        // True swallows the original event, so the edit only ever sees the plain one.
        return true;
    }

private:
    QLineEdit *m_edit;
    bool m_passing = false;
};

} // namespace

void TellFocusBeforeSelection(QLineEdit *edit)
{
    new FocusFirst(edit);
}
