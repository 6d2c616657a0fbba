#pragma once
#include <QString>

struct WindowEnvironment;

class QLabel;
class QWidget;

// What a click on the link bar does with the shown entry's link: a web or mail
// address is handed to the desktop ("www." without a scheme as http), anything
// else (a local file, a program) is ignored; a link holding a zero character is
// reported with "Bir Problem Oluştu!".
void OpenAdvLink(const WindowEnvironment &environment, QWidget *parent, const QString &link);

// Feed download whenever window is shown, Timer1 and the link bar's label; the
// environment must outlive the window.
void InstallAdvertisement(QWidget &window, QLabel &bar, const WindowEnvironment &environment);
