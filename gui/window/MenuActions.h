#pragma once

class TFormMain;
class TForm1;

// The "Hakkında" menu, which opens the supporters window.
void InstallMenuActions(TFormMain &form, TForm1 &form1);
