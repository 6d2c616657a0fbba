#pragma once
#include <QIcon>
#include <QImage>

class QPainter;

// Pictures of the main window beyond ImageList1: its icon (also the tray icon's)
// the three "Hakkında" menu items and those of "Araçlar".
namespace Pictures {
QIcon windowIcon();   // 48, 32 and 16 pixels
QIcon envelope();
QIcon globe();
QIcon information();  // blue disc with a white "i"
QIcon comparison();   // three bars
QIcon chart();        // a rising line over axes: the history window
QIcon bell();         // the alarms

// A transparent square to draw a picture on, and the painter settings of every drawn picture.
QImage canvas(int side);
void smooth(QPainter &painter);
}
