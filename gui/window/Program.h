#pragma once

// Application-wide settings made once, right after the QApplication exists:
// names, Qt's own texts in Turkish, and the regional settings the dates, times
// and digit groups follow.
void InitApplication();

// Qt's Turkish translation (message box buttons, the XML reader's errors, …) and
// the program's own words for the edit boxes' context menu.
void InstallTurkishTexts();
