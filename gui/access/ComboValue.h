#pragma once

class QComboBox;

// A combo box that tells screen readers its value. Qt 6.4 names a combo box by its
// label over AT-SPI and Orca then says neither the current item on focus nor a new
// one after an arrow; it does read a focused control's description, and speaks a
// change of it. So the description follows the current item (and hint after it, if
// given): "Para birimi: çoklu kutu. | Euro (EUR)", then "ABD Doları (USD)" on Down.
// Changes in one pass of the event loop (a list filled anew, then set) are said once,
// as the value they end with.
void SpeakComboValue(QComboBox *combo, const char16_t *hint = nullptr);
// For a box whose current item the program set with its signals blocked.
void ComboValueChanged(QComboBox *combo);
