/*
 * Filters key presses on one line edit so that only digits and a decimal separator can be typed.
 * Enter runs the callback and still reaches the edit.
 */
#include "gui/calc/AmountKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

AmountKeyFilter::AmountKeyFilter(QLineEdit *edit, std::function<void()> onEnter, QChar separator)
    : QObject(edit)
    , m_edit(edit)
    , m_onEnter(std::move(onEnter))
    , m_separator(separator)
{
    // The filter is parented to the edit, so it is deleted along with it.
    edit->installEventFilter(this);
}

bool AmountKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_onEnter)
            m_onEnter();
        // Returning false lets the edit handle Enter too.
        return false;
    }
    // Shortcuts (copy, paste, select all, …) and keys that type nothing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty() || (text.size() == 1 && (text.at(0).category() == QChar::Other_Control)))
        return false;

    QString typed;
    typed.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            typed += c;
        else if (c == u',' || c == u'.')
            typed += m_separator;
        else
            return true;  // refused
    }
    if (typed == text)
        return false;
    // Otherwise the converted text is inserted directly and the original key swallowed. With ','
    // as separator, a typed '.' inserts ','.
    m_edit->insert(typed);
    return true;
}
