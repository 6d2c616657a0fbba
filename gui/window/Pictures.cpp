/*
 * Paints the program's icons in code with QPainter onto transparent canvases made by canvas() and
 * prepared by smooth(), so no image files are read. windowIcon() draws one 48-unit design at 48,
 * 32 and 16 pixels and puts all three in a single QIcon, which lets the platform pick a size.
 * Every other icon is one 16 pixel picture. Each call paints afresh, with nothing cached.
 */
#include "gui/window/Pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

// A lira coin over a rising chart line: rates and money at a glance.
QPixmap windowPicture(int side)
{
    QImage image = Pictures::canvas(side);
    QPainter p(&image);
    Pictures::smooth(p);
    // The design is laid out in a 48 x 48 coordinate space and scaled to the requested side. At 16
    // the factor is 1/3, so the 46-unit rounded square becomes about 15.3 pixels.
    p.scale(side / 48.0, side / 48.0);
    QLinearGradient back(0, 0, 0, 48);
    back.setColorAt(0, QColor(0x2f, 0x7d, 0xd1));
    back.setColorAt(1, QColor(0x12, 0x3f, 0x86));
    p.setPen(QPen(QColor(0x0b, 0x2a, 0x5c), 1.5));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    p.setPen(QPen(QColor(0x6e, 0xe0, 0x7a), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath line;
    line.moveTo(6, 38);
    line.lineTo(16, 28);
    line.lineTo(23, 33);
    line.lineTo(40, 12);
    p.drawPath(line);
    QRadialGradient gold(QPointF(27, 25), 16);
    gold.setColorAt(0, QColor(0xff, 0xe8, 0x7a));
    gold.setColorAt(1, QColor(0xe0, 0xa8, 0x10));
    p.setPen(QPen(QColor(0x8a, 0x60, 0x00), 2));
    p.setBrush(gold);
    p.drawEllipse(QRectF(16, 20, 24, 24));
    // The lira sign drawn as strokes: a glyph would send the font search through
    // every installed font at start where the usual ones lack it.
    p.setPen(QPen(QColor(0x6a, 0x45, 0x00), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath lira;
    lira.moveTo(25, 25);
    lira.lineTo(25, 39);
    lira.quadTo(33, 39, 34, 32);
    p.drawPath(lira);
    p.drawLine(QPointF(21, 31), QPointF(30, 27));
    p.drawLine(QPointF(21, 35.5), QPointF(30, 31.5));
    // The painter is ended before the image is converted, so all painting is finished first.
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

namespace Pictures {

QIcon windowIcon()
{
    QIcon icon;
    // Each size is a separate pixmap of its own; QIcon chooses among them by the size asked for.
    for (int side : {48, 32, 16})
        icon.addPixmap(windowPicture(side));
    return icon;
}

QIcon envelope()
{
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x6a, 0x5a, 0x30), 1));
    p.setBrush(QColor(0xfb, 0xf3, 0xd9));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // The flap runs from both top corners down to the middle point (8, 9).
    p.drawPolyline(QPolygonF{{1.5, 3.5}, {8, 9}, {14.5, 3.5}});
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon globe()
{
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    QRadialGradient sea(QPointF(6, 5), 10);
    sea.setColorAt(0, QColor(0x7f, 0xc4, 0xff));
    sea.setColorAt(1, QColor(0x1c, 0x6c, 0xc8));
    p.setPen(QPen(QColor(0x10, 0x46, 0x8a), 1));
    p.setBrush(sea);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(QColor(0xe8, 0xf4, 0xff), 0.8));
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse and the lines below it draw the meridian and the parallels over the circle.
    p.drawEllipse(QRectF(4.5, 1, 7, 14));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
    p.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon information()
{
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x0c, 0x3d, 0x9c), 1));
    p.setBrush(QColor(0x1e, 0x64, 0xe0));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A dot above a rounded stem forms the white "i".
    p.drawEllipse(QRectF(6.8, 3, 2.4, 2.4));
    p.drawRoundedRect(QRectF(6.9, 6.5, 2.2, 6.5), 0.8, 0.8);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon comparison()
{
    // Three bars of different heights: figures side by side.
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x1d, 0x5c, 0x2e), 1));
    p.setBrush(QColor(0x3c, 0xa0, 0x55));
    p.drawRect(QRectF(1.5, 7.5, 3.5, 7));
    p.setBrush(QColor(0xe0, 0xa0, 0x20));
    p.drawRect(QRectF(6.25, 2.5, 3.5, 12));
    p.setBrush(QColor(0x1e, 0x64, 0xe0));
    p.drawRect(QRectF(11, 5.5, 3.5, 9));
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon chart()
{
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.drawPolyline(QPolygonF{{1.5, 1}, {1.5, 14.5}, {15, 14.5}});
    p.setPen(QPen(QColor(0x1e, 0x64, 0xe0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{3.5, 11.5}, {6.5, 7.5}, {9, 9.5}, {13.5, 3.5}});
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon bell()
{
    // A bell: the alarms.
    QImage image = Pictures::canvas(16);
    QPainter p(&image);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
    p.setBrush(QColor(0xf0, 0xb4, 0x20));
    QPainterPath body;
    body.moveTo(2.5, 12.5);
    body.cubicTo(4.5, 10.5, 3.5, 3, 8, 2.5);
    body.cubicTo(12.5, 3, 11.5, 10.5, 13.5, 12.5);
    body.closeSubpath();
    p.drawPath(body);
    // The small ellipse under the body is the bell's clapper.
    p.drawEllipse(QPointF(8, 13.8), 1.6, 1.4);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace Pictures

QImage Pictures::canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Pictures::smooth(QPainter &p)
{
    // Antialiasing softens the diagonal and curved edges, which would look stepped at 16 pixels.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}
