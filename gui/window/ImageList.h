#pragma once
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

enum class Trend;

// ImageList1: 35 pictures of 16 x 16. 0-11 flags, 12 rose, 13 unchanged, 14 fell,
// 15-25 and 27 source logos, 33 fuel pump, 34 gold coin. Out of range gives a null icon.
namespace ImageList {
inline constexpr int Count = 35;
inline constexpr int Rose = 12;
inline constexpr int Unchanged = 13;
inline constexpr int Fell = 14;
QIcon icon(int index);
QPixmap pixmap(int index); // cached; on other threads drawn afresh each call
QImage image(int index);   // safe on any thread

// A trend's picture beside both boxes of its row; -1 (no picture) for none.
int TrendPicture(Trend trend);
// The Turkish word of a box's trend picture; empty where it shows none.
QString TrendWordOfPicture(int picture);
}
