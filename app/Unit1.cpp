/*
 * Builds the supporters dialog as a QDialog under the given parent.
 */
#include "app/Unit1.h"

TForm1::TForm1(QWidget *parent)
    : QDialog(parent)
{
}

TForm1::~TForm1() = default;
