#pragma once

class QComboBox;

// A combo box that tells screen readers its value. Qt 6.4 names a combo box by its
// label over AT-SPI and Orca then says neither the current item on focus nor a new
// one after an arrow. Orca reads a focused control's description on focus, so the
// description follows the current item: "Para birimi: çoklu kutu. | Euro (EUR)". A
// change of it is no help (Qt sends the object where Orca expects the text), so a
// change made while the box has the focus is announced once the arrows rest.
void SpeakComboValue(QComboBox *combo);
// For a box whose current item the program set with its signals blocked.
void ComboValueChanged(QComboBox *combo);
