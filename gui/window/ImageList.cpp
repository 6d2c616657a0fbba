/*
 * Makes the 35 small pictures of the window by index: flags and lettered pictures are read as PNG
 * from the linked resources, scaled down to fit and centred on a transparent 16 x 16 canvas, while
 * arrows, the square, the barrel and the fuel pump are painted in code. image() draws afresh on
 * every call. pixmap() and icon() keep one copy per index in a shared cache, but only on the
 * application's thread; on other threads they also draw afresh. The cache is created on first use
 * and deleted when the application object goes. TrendPicture and TrendWordOfPicture map between a
 * trend and its arrow or square picture.
 */
#include "gui/window/ImageList.h"
#include "gui/window/Pictures.h"
#include "core/update/Trend.h"

#include <QColor>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QThread>

#include <array>

// The library's resources are not linked in by themselves.
static void ensureResources()
{
    // A static local is initialised once, even when two threads call at the same time, so the
    // resources are registered a single time and later calls only read the flag.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The side in pixels of every picture; stored images larger than this are scaled down to it.
constexpr int Side = 16;

QImage stored(const QString &path)
{
    ensureResources();
    // The transparent canvas comes first, so a missing or unreadable file still gives a blank 16 x
    // 16 picture rather than a null one.
    QImage picture = Pictures::canvas(Side);
    // Read as what it is: guessing would load every image format module at start.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage source = reader.read();
    if (source.isNull())
        return picture;
    // Images are only ever shrunk, never enlarged. For example, a 32 x 24 image becomes 16 x 12
    // and is drawn at (0, 2), since (16 - 16) / 2 = 0 and (16 - 12) / 2 = 2.
    const QImage fitted = source.width() > Side || source.height() > Side
        ? source.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : source;
    QPainter p(&picture);
    p.drawImage((Side - fitted.width()) / 2, (Side - fitted.height()) / 2, fitted);
    return picture;
}

QImage flag(const char *file)
{
    return stored(QStringLiteral(":/images/flags/%1.png").arg(QLatin1String(file)));
}

// Pictures with letters are drawn beforehand (tools/letter-pictures): drawing
// them here would load a font face of their own before the window's first paint.
QImage lettered(int index)
{
    // The picture's index is the file name, so lettered files are named by their place in the
    // list.
    return stored(QStringLiteral(":/images/letters/%1.png").arg(index));
}

QImage arrow(bool up)
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    const QColor fill = up ? QColor(0x22, 0xa0, 0x3c) : QColor(0xd8, 0x1e, 0x1e);
    QPolygonF shape{{8, 1.5}, {14.5, 8.5}, {10.5, 8.5}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8.5}, {1.5, 8.5}};
    // The polygon is defined pointing up. For the falling arrow each y is mirrored as 16 - y, so
    // the tip at 1.5 moves to 14.5.
    if (!up) {
        for (QPointF &point : shape)
            point.setY(Side - point.y());
    }
    // The outline is a darker shade of the fill, so one colour choice sets both.
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawPolygon(shape);
    return picture;
}

QImage square()
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    p.setPen(QPen(QColor(0x10, 0x3c, 0x9c), 1));
    p.setBrush(QColor(0x2f, 0x6f, 0xe0));
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
    return picture;
}

QImage barrel()
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    const QColor wood(0x8a, 0x55, 0x2a);
    QPainterPath body;
    body.moveTo(4, 1.5);
    body.lineTo(12, 1.5);
    body.quadTo(14.5, 8, 12, 14.5);
    body.lineTo(4, 14.5);
    // Both sides are quadratic curves bulging out to x 1.5 and x 14.5, which gives the rounded
    // body; the two lines drawn next are its hoops.
    body.quadTo(1.5, 8, 4, 1.5);
    p.setPen(QPen(wood.darker(160), 1));
    p.setBrush(wood);
    p.drawPath(body);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4));
    p.drawLine(QPointF(3.2, 5), QPointF(12.8, 5));
    p.drawLine(QPointF(3.2, 11), QPointF(12.8, 11));
    return picture;
}

QImage fuelPump()
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    const QColor red(0xd0, 0x21, 0x21);
    p.setPen(QPen(red.darker(150), 1));
    p.setBrush(red);
    p.drawRoundedRect(QRectF(2.5, 2.5, 8, 12), 1.5, 1.5);
    p.setBrush(QColor(0xe8, 0xf4, 0xff));
    p.drawRect(QRectF(4, 4, 5, 3.5));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath hose;
    hose.moveTo(10.5, 5);
    hose.lineTo(13.5, 7);
    hose.lineTo(13.5, 12.5);
    hose.quadTo(13.5, 14, 12, 13);
    p.drawPath(hose);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.drawLine(QPointF(1.5, 15), QPointF(11.5, 15));
    return picture;
}

QImage draw(int index)
{
    // Indices 29, 30 and 31 draw the same pictures as 12, 13 and 14.
    switch (index) {
    case 0: return flag("us");
    case 1: return flag("tr");
    case 2: return flag("sa");
    case 3: return flag("gb");
    case 4: return flag("jp");
    case 5: return flag("ca");
    case 6: return flag("ch");
    case 7: return flag("no");
    case 8: return flag("au");
    case 9: return flag("dk");
    case 10: return flag("europeanunion");
    case 11: return flag("se");
    case 12: case 29: return arrow(true);
    case 13: case 30: return square();
    case 14: case 31: return arrow(false);
    // Source logos (a badge in the source's colour with its initials), coins, the question ball.
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
    case 26: case 27: case 32: case 34:
        return lettered(index);
    case 28: return barrel();
    case 33: return fuelPump();
    // Not reached through the public functions: they return before calling draw() for any index
    // outside 0 to 34.
    default: return {};
    }
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Gives false before the application object exists, as well as on worker threads; the callers
    // then skip the shared cache, which has no lock.
    return app && QThread::currentThread() == app->thread();
}

struct Cache
{
    // One slot per index; a null entry means that picture has not been drawn yet.
    std::array<QPixmap, ImageList::Count> pixmaps;
    std::array<QIcon, ImageList::Count> icons;
};

// Pixmaps must not outlive the application object: emptied when it goes.
Cache &cache()
{
    static Cache *instance = nullptr;
    if (!instance) {
        instance = new Cache;
        // qAddPostRoutine deletes the cache when the application object is destroyed. A later call
        // then builds a fresh one.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

} // namespace

namespace ImageList {

QImage image(int index)
{
    if (index < 0 || index >= Count)
        return {};
    // Never cached, so each call redraws the picture.
    return draw(index);
}

QPixmap pixmap(int index)
{
    if (index < 0 || index >= Count)
        return {};
    if (!onGuiThread())
        return QPixmap::fromImage(draw(index));
    QPixmap &cached = cache().pixmaps[size_t(index)];
    if (cached.isNull())
        cached = QPixmap::fromImage(draw(index));
    return cached;
}

QIcon icon(int index)
{
    if (index < 0 || index >= Count)
        return {};
    // Off the application's thread, pixmap() itself draws afresh, so nothing here touches the
    // cache.
    if (!onGuiThread())
        return QIcon(pixmap(index));
    QIcon &cached = cache().icons[size_t(index)];
    if (cached.isNull())
        cached = QIcon(pixmap(index));
    return cached;
}

int TrendPicture(Trend trend)
{
    switch (trend) {
    case Trend::Rose: return Rose;
    case Trend::Unchanged: return Unchanged;
    case Trend::Fell: return Fell;
    case Trend::None: break;
    }
    // Trend::None and any other value give -1, meaning no picture.
    return -1;
}

QString TrendWordOfPicture(int picture)
{
    // A reverse lookup through the three trends. Since TrendPicture only gives 12, 13 or 14, the
    // duplicates 29 to 31, and -1, all give an empty string.
    for (const Trend trend : {Trend::Rose, Trend::Unchanged, Trend::Fell})
        if (TrendPicture(trend) == picture)
            return TrendWord(trend);
    return {};
}

} // namespace ImageList
