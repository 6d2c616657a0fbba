#pragma once
#include <QDialog>

// The supporters window "Hakkında".
class TForm1 final : public QDialog
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;
};
