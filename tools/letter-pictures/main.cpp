// Draws the window's lettered 16 x 16 pictures (the sources' badges, the coins, the
// question ball) into gui/images/letters/. Run by hand after changing one and commit
// the PNGs: letters drawn at start would load a font face of their own before the
// window's first paint.
//
//   letter-pictures OUTPUT_FOLDER
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Every picture is Side x Side pixels, but the drawing coordinates below (15, 14, 9, 0.5) are
// fixed for 16, so changing Side alone would misplace the shapes.
constexpr int Side = 16;

QImage canvas()
{
    // A fresh QImage holds undefined pixels, so it is filled transparent; the corners outside the
    // rounded square or circle stay see-through.
    QImage picture(Side, Side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

QFont letterFont(int pixelSize)
{
    // Pixel size, not point size, so a glyph's height in the 16-pixel picture does not depend on
    // the screen's resolution.
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QImage badge(const QString &letters, QColor background, QColor foreground)
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(background.darker(150), 1));
    p.setBrush(background);
    // A 1-pixel pen centred on half-pixel coordinates covers whole pixel columns 0 and 15, so the
    // outline stays sharp and inside the canvas instead of smearing over two pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    // Two letters must share 16 pixels, so they get 8 pixels; a single letter gets 11.
    p.setFont(letterFont(letters.size() > 1 ? 8 : 11));
    p.setPen(foreground);
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, letters);
    return picture;
}

QImage coin(QColor face, QColor rim, const QString &mark)
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The centre (6, 5) lies up and left of the middle (8, 8), putting the lighter highlight
    // toward the top left; radius 10 reaches the far rim.
    QRadialGradient shine(QPointF(6, 5), 10);
    shine.setColorAt(0, face.lighter(135));
    shine.setColorAt(1, face);
    p.setPen(QPen(rim, 1.2));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(rim, 0.8));
    p.setBrush(Qt::NoBrush);
    // Inner ring from 3.5 to 12.5, a thinner circle inside the rim that frames the mark.
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    p.setFont(letterFont(8));
    // The mark is drawn darker than the rim so it reads against the lighter face.
    p.setPen(rim.darker(120));
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, mark);
    return picture;
}

QImage questionBall()
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRadialGradient shine(QPointF(6, 5), 11);
    shine.setColorAt(0, QColor(0x8c, 0xc0, 0xff));
    shine.setColorAt(1, QColor(0x15, 0x4e, 0xc0));
    p.setPen(QPen(QColor(0x0c, 0x35, 0x8a), 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setFont(letterFont(12));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("?"));
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    // Created before the argument check because QGuiApplication removes the Qt options it
    // recognises from argc and argv, and because text drawing needs a GUI application.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: letter-pictures OUTPUT_FOLDER\n");
        // Exit code 2 for wrong usage, 1 for a failed write, 0 for success.
        return 2;
    }
    // The folder must already exist: QDir does not create it, and QImage::save then fails.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Named by their index in the window's picture list.
    const struct
    {
        // Becomes the file name, e.g. index 15 is written as 15.png.
        int index;
        QImage picture;
    } pictures[] = {
        {15, badge(QStringLiteral("G"), QColor(0x1b, 0x8a, 0x3a), Qt::white)},
        {16, badge(QStringLiteral("ŞB"), QColor(0x00, 0x67, 0xa5), Qt::white)},
        {17, badge(QStringLiteral("İŞ"), QColor(0x00, 0x3b, 0x7a), Qt::white)},
        {18, badge(QStringLiteral("Z"), QColor(0xc8, 0x10, 0x2e), Qt::white)},
        {19, badge(QStringLiteral("T"), QColor(0x00, 0x84, 0x5a), Qt::white)},
        {20, badge(QStringLiteral("H"), QColor(0x0e, 0x4c, 0x92), Qt::white)},
        {21, badge(QStringLiteral("AK"), QColor(0xe2, 0x1a, 0x1a), Qt::white)},
        {22, badge(QStringLiteral("F"), QColor(0x5a, 0x2d, 0x82), Qt::white)},
        {23, badge(QStringLiteral("YK"), QColor(0x1a, 0x2b, 0x6d), Qt::white)},
        {24, badge(QStringLiteral("TC"), QColor(0x8b, 0x10, 0x10), QColor(0xff, 0xd7, 0x00))},
        {25, badge(QStringLiteral("SP"), QColor(0xe0, 0x7b, 0x00), Qt::white)},
        {26, coin(QColor(0xc0, 0xc4, 0xc8), QColor(0x70, 0x74, 0x78), QStringLiteral("1"))},
        {27, badge(QStringLiteral("V"), QColor(0xf2, 0xb4, 0x00), QColor(0x20, 0x20, 0x20))},
        {32, questionBall()},
        {34, coin(QColor(0xf5, 0xc5, 0x18), QColor(0xa0, 0x70, 0x00), QStringLiteral("A"))},
    };
    // Stops at the first failed save; files written before it stay in the folder.
    for (const auto &[index, picture] : pictures) {
        const QString file = out.filePath(QStringLiteral("%1.png").arg(index));
        if (!picture.save(file, "png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
