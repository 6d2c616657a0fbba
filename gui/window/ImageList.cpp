#include "gui/window/ImageList.h"
#include "gui/window/Pictures.h"
#include "core/update/Trend.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QThread>

#include <array>

// The library's resources are not linked in by themselves.
static void ensureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

constexpr int Side = 16;


QImage flag(const char *file)
{
    ensureResources();
    QImage picture = Pictures::canvas(Side);
    // Read as what it is: guessing would load every image format module at start.
    QImageReader reader(QStringLiteral(":/images/flags/%1.png").arg(QLatin1String(file)), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage source = reader.read();
    if (source.isNull())
        return picture;
    const QImage fitted = source.width() > Side || source.height() > Side
        ? source.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : source;
    QPainter p(&picture);
    p.drawImage((Side - fitted.width()) / 2, (Side - fitted.height()) / 2, fitted);
    return picture;
}

QImage arrow(bool up)
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    const QColor fill = up ? QColor(0x22, 0xa0, 0x3c) : QColor(0xd8, 0x1e, 0x1e);
    QPolygonF shape{{8, 1.5}, {14.5, 8.5}, {10.5, 8.5}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8.5}, {1.5, 8.5}};
    if (!up) {
        for (QPointF &point : shape)
            point.setY(Side - point.y());
    }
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

QImage badge(const QString &letters, QColor background, QColor foreground)
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    p.setPen(QPen(background.darker(150), 1));
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(letters.size() > 1 ? 8 : 11);
    p.setFont(font);
    p.setPen(foreground);
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, letters);
    return picture;
}

QImage coin(QColor face, QColor rim, const QString &mark)
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    QRadialGradient shine(QPointF(6, 5), 10);
    shine.setColorAt(0, face.lighter(135));
    shine.setColorAt(1, face);
    p.setPen(QPen(rim, 1.2));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(rim, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(8);
    p.setFont(font);
    p.setPen(rim.darker(120));
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, mark);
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
    body.quadTo(1.5, 8, 4, 1.5);
    p.setPen(QPen(wood.darker(160), 1));
    p.setBrush(wood);
    p.drawPath(body);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4));
    p.drawLine(QPointF(3.2, 5), QPointF(12.8, 5));
    p.drawLine(QPointF(3.2, 11), QPointF(12.8, 11));
    return picture;
}

QImage questionBall()
{
    QImage picture = Pictures::canvas(Side);
    QPainter p(&picture);
    Pictures::smooth(p);
    QRadialGradient shine(QPointF(6, 5), 11);
    shine.setColorAt(0, QColor(0x8c, 0xc0, 0xff));
    shine.setColorAt(1, QColor(0x15, 0x4e, 0xc0));
    p.setPen(QPen(QColor(0x0c, 0x35, 0x8a), 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("?"));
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
    // Source logos: a badge in the source's colour with its initials.
    case 15: return badge(QStringLiteral("G"), QColor(0x1b, 0x8a, 0x3a), Qt::white);
    case 16: return badge(QStringLiteral("ŞB"), QColor(0x00, 0x67, 0xa5), Qt::white);
    case 17: return badge(QStringLiteral("İŞ"), QColor(0x00, 0x3b, 0x7a), Qt::white);
    case 18: return badge(QStringLiteral("Z"), QColor(0xc8, 0x10, 0x2e), Qt::white);
    case 19: return badge(QStringLiteral("T"), QColor(0x00, 0x84, 0x5a), Qt::white);
    case 20: return badge(QStringLiteral("H"), QColor(0x0e, 0x4c, 0x92), Qt::white);
    case 21: return badge(QStringLiteral("AK"), QColor(0xe2, 0x1a, 0x1a), Qt::white);
    case 22: return badge(QStringLiteral("F"), QColor(0x5a, 0x2d, 0x82), Qt::white);
    case 23: return badge(QStringLiteral("YK"), QColor(0x1a, 0x2b, 0x6d), Qt::white);
    case 24: return badge(QStringLiteral("TC"), QColor(0x8b, 0x10, 0x10), QColor(0xff, 0xd7, 0x00));
    case 25: return badge(QStringLiteral("SP"), QColor(0xe0, 0x7b, 0x00), Qt::white);
    case 27: return badge(QStringLiteral("V"), QColor(0xf2, 0xb4, 0x00), QColor(0x20, 0x20, 0x20));
    case 26: return coin(QColor(0xc0, 0xc4, 0xc8), QColor(0x70, 0x74, 0x78), QStringLiteral("1"));
    case 28: return barrel();
    case 32: return questionBall();
    case 33: return fuelPump();
    case 34: return coin(QColor(0xf5, 0xc5, 0x18), QColor(0xa0, 0x70, 0x00), QStringLiteral("A"));
    default: return {};
    }
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct Cache
{
    std::array<QPixmap, ImageList::Count> pixmaps;
    std::array<QIcon, ImageList::Count> icons;
};

// Pixmaps must not outlive the application object: emptied when it goes.
Cache &cache()
{
    static Cache *instance = nullptr;
    if (!instance) {
        instance = new Cache;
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
    return -1;
}

QString TrendWordOfPicture(int picture)
{
    for (const Trend trend : {Trend::Rose, Trend::Unchanged, Trend::Fell})
        if (TrendPicture(trend) == picture)
            return TrendWord(trend);
    return {};
}

} // namespace ImageList
