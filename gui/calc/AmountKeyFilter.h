#pragma once
#include <QObject>
#include <functional>

class QLineEdit;

// Typing into an amount edit: digits only from the first key on; a typed "," or
// "." becomes the current decimal separator; Enter (either key) runs onEnter and
// still reaches the edit. Control keys and shortcuts pass, and pasted text is not
// filtered: the calculation's own check catches it.
class AmountKeyFilter final : public QObject
{
    Q_OBJECT
public:
    AmountKeyFilter(QLineEdit *edit, std::function<void()> onEnter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    std::function<void()> m_onEnter;
};
