#pragma once
#include <QString>

class TFormMain;
struct WindowEnvironment;

class QWidget;

// What a click on the link bar does with the shown entry's link: a web or mail
// address is handed to the desktop ("www." without a scheme as http), anything
// else (a local file, a program) is ignored; a link holding a zero character is
// reported with "Bir Problem Oluştu!".
void OpenAdvLink(const WindowEnvironment &environment, QWidget *parent, const QString &link);

// Feed download on show, Timer1 and the link bar.
void InstallAdvertisement(TFormMain &form);
