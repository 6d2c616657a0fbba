/*
 * TProgramStyle answers the menu bar's request for the horizontal or vertical overflow icon with a
 * 16-pixel picture of two chevrons drawn with a painter, and passes every other standard icon on
 * to the platform style it wraps.
 */
#include "gui/window/ProgramStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// "»": two chevrons, as the toolkit's own overflow button shows.
QIcon chevrons(bool vertical)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    if (vertical) {
        // Turned a quarter clockwise about the origin and shifted right by the width, each point
        // (x, y) lands at (16 − y, x), so the chevrons point down and stay inside the square.
        p.translate(16, 0);
        p.rotate(90);
    }
    // Each chevron is two strokes meeting at its tip: 4 to 7.5 and 9 to 12.5 across, 4.5 to 11.5
    // down.
    for (const qreal x : {4.0, 9.0}) {
        p.drawLine(QPointF(x, 4.5), QPointF(x + 3.5, 8));
        p.drawLine(QPointF(x + 3.5, 8), QPointF(x, 11.5));
    }
    p.end();
    return QIcon(picture);
}

} // namespace

QIcon TProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton)
        return chevrons(standardIcon == SP_ToolBarVerticalExtensionButton);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
