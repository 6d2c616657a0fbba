#pragma once

class QLineEdit;

// A line edit entered by Tab, Shift+Tab or its letter tells its focus before its
// text is selected. Qt 6.4 reports the selection and the caret first, and Orca 43
// then takes the caret move for the focus and says nothing (an empty box) or only
// "seçilmiş" (a filled one); the box's name is lost.
void TellFocusBeforeSelection(QLineEdit *edit);
