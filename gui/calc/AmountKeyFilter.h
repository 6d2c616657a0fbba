#pragma once
#include "core/util/DecimalSeparator.h"

#include <QObject>
#include <functional>

class QLineEdit;

// Typing into an amount edit: digits only from the first key on; a typed "," or
// "." becomes the decimal separator (the program's unless given); Enter (either key) runs onEnter and
// still reaches the edit. Control keys and shortcuts pass, and pasted text is not
// filtered: the calculation's own check catches it.
class AmountKeyFilter final : public QObject
{
    Q_OBJECT
public:
    AmountKeyFilter(QLineEdit *edit, std::function<void()> onEnter, QChar separator = DecimalSeparator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    std::function<void()> m_onEnter;
    QChar m_separator;
};
