#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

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

private:
    void updateActions();

    int m_leftImage = -1;
    int m_rightImage = -1;
    class QAction *m_leftAction = nullptr;
    class QAction *m_rightAction = nullptr;
};

// Captioned group of radio items laid out in columns. setItemIndex() is silent;
// itemClicked() is emitted only when the user chooses an item.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const;          // -1 when nothing is selected
    void setItemIndex(int index);   // -1 clears the selection
    int count() const;
    QAbstractButton *button(int index) const;

signals:
    void itemClicked(int index);

private:
    QButtonGroup *m_group;
};
