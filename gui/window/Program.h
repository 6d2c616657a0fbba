#pragma once

// Application-wide settings made once, right after the QApplication exists:
// names, and the regional settings the dates, times and digit groups follow.
void InitApplication();
