#pragma once
#include <functional>

class TFormMain;
class QDialog;

// The "Hakkında" menu, which opens the supporters window (form1, a TForm1).
void InstallMenuActions(TFormMain &form, QDialog &form1);

// The supporters window as the program makes it: once, when it is first needed.
using SupportersWindow = std::function<QDialog &()>;
void InstallMenuActions(TFormMain &form, SupportersWindow supporters);
