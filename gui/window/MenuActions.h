#pragma once
#include <functional>

class TFormMain;
class TForm1;

// The "Hakkında" menu, which opens the supporters window.
void InstallMenuActions(TFormMain &form, TForm1 &form1);

// The supporters window as the program makes it: once, when it is first needed.
using SupportersWindow = std::function<TForm1 &()>;
void InstallMenuActions(TFormMain &form, SupportersWindow supporters);
