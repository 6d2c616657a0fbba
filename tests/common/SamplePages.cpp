/*
 * Builds rate pages as Windows-1254 bytes in which every figure stands at a fixed byte position.
 * PositionedRow places each figure by padding the space before it with Filler (table-cell markup
 * and blanks of an exact length), and Fitted pads each figure to its field width. The page
 * builders walk the source tables and skip any row whose key is missing from the Quotes map.
 * BankQuotes derives each page's figures from a base table, offset by that page's index in
 * BankPagePaths; the other quote sets are fixed.
 */
#include "common/SamplePages.h"

#include "core/util/Win1254.h"
#include "core/sources/Sources.h"

#include <QtGlobal>

namespace SamplePages {

namespace {

// Markup of exactly length bytes: head, whole filler cells, an indent, tail.
QByteArray Filler(qsizetype length, const QByteArray &head, const QByteArray &tail)
{
    static const QByteArray cell = "\r\n      <td class=\"bos\">&nbsp;</td>";
    // Room is needed for head, the closing CRLF and tail; a shorter length would give a negative
    // blank count below.
    Q_ASSERT(length >= head.size() + 2 + tail.size());
    QByteArray filler = head;
    // A cell is added only if at least 8 bytes are still spare afterwards, so the blank run after
    // it is never shorter than 6. Example: with length 40, head "</td>" (5 bytes) and the 17-byte
    // alis tail, no 35-byte cell fits: CRLF brings the size to 7, and 16 blanks plus the tail make
    // 40.
    while (filler.size() + cell.size() + 8 + tail.size() <= length)
        filler += cell;
    filler += "\r\n";
    filler += QByteArray(length - filler.size() - tail.size(), ' ');
    return filler + tail;
}

// Fitted("1.5", 6) gives "1.5" followed by three blanks.
QByteArray Fitted(const QByteArray &figure, int width)
{
    // A shorter figure is padded with blanks; a longer one runs over its field,
    // as a large figure does on the sites' pages.
    return figure + QByteArray(qMax<qsizetype>(0, width - figure.size()), ' ');
}

// A row whose text behind the name, once the blanks after the name are trimmed,
// holds buy at buyPosition and sell at sellPosition (both counted from 1).
QByteArray PositionedRow(const QByteArray &rowStart, QByteArrayView name, int buyPosition, int sellPosition,
                         int width, const Quote &quote)
{
    Q_ASSERT(buyPosition > 1 && sellPosition >= buyPosition + width);
    // This first stretch is buyPosition - 1 bytes long, so buy starts at byte buyPosition.
    QByteArray behind = Filler(buyPosition - 1, "</td>", "<td class=\"alis\">");
    behind += Fitted(quote.buy, width);
    // The second filler is measured from what is already written, so a buy figure that overruns
    // its field shortens this filler and sell still lands at sellPosition.
    behind += Filler(sellPosition - 1 - behind.size(), "</td>", "<td class=\"satis\">");
    behind += Fitted(quote.sell, width);
    return rowStart + name.toByteArray() + "\r\n        " + behind + "</td>\r\n    </tr>\r\n";
}

// The title must already be Windows-1254 bytes to match the charset declared in the meta tag.
QByteArray HtmlHead(const QByteArray &title)
{
    return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1254\">\r\n"
           "<title>" + title + "</title>\r\n</head>\r\n<body>\r\n";
}

// Fixed notation with the given decimals, so Number(0.016420, 4) gives "0.0164".
QByteArray Number(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

} // namespace

QByteArray BankPage(const Quotes &quotes)
{
    QByteArray page = HtmlHead(ToWin1254(u"Döviz Kurları")) + "<table class=\"kurlar\">\r\n";
    page += "    <tr><th>D\xF6viz</th><th>Al\xFD\xFE</th><th>Sat\xFD\xFE</th></tr>\r\n";
    // Rows follow the download order; a currency missing from quotes writes no row at all.
    for (const int row : Sources::CurrencyDownloadOrder) {
        const Sources::Currency &currency = Sources::RowCurrencies()[std::size_t(row)];
        const auto quote = quotes.constFind(currency.key.toString());
        if (quote == quotes.cend())
            continue;
        const QByteArray rowStart = "    <tr class=\"kur\">\r\n      <td class=\"ad\"><img src=\"/img/bayrak/"
                                    + currency.key.toLatin1().toLower() + ".gif\" alt=\"\"> ";
        page += PositionedRow(rowStart, currency.bankName, currency.bankBuyPosition, currency.bankSellPosition,
                              Sources::BankValueWidth, *quote);
    }
    return page + "</table>\r\n</body>\r\n</html>\r\n";
}

QByteArray BulletinPage(const Quotes &quotes)
{
    // The bulletin is preformatted text: buy at 1 to 6 and sell at 14 to 19 behind the label.
    QByteArray page = HtmlHead("T.C. Merkez Bankas\xFD G\xF6sterge Niteli\xF0inde Kurlar") + "<pre>\r\n";
    page += "Kod  Birim                      D.Al\xFD\xFE      D.Sat\xFD\xFE     E.Al\xFD\xFE      E.Sat\xFD\xFE\r\n";
    for (const int row : Sources::CurrencyWriteOrder) {
        const Sources::Currency &currency = Sources::RowCurrencies()[std::size_t(row)];
        const auto quote = quotes.constFind(currency.key.toString());
        if (quote == quotes.cend())
            continue;
        // The first three letters of the key are padded to 5 columns, so "EURO" gives "EUR" and
        // two blanks, followed by the label.
        QByteArray line = currency.key.toLatin1().left(3).leftJustified(5, ' ') + currency.bulletinLabel.toByteArray();
        // Padding to 32 columns makes the figure positions count from the 33rd column.
        line = line.leftJustified(32, ' ');
        const QByteArray buy = Fitted(quote->buy, Sources::BulletinValueWidth);
        Q_ASSERT(buy.size() < Sources::BulletinSellPosition - 1);
        // The assert keeps at least one blank between the figures; these blanks bring sell to
        // BulletinSellPosition, counted from the same start.
        line += buy + QByteArray(Sources::BulletinSellPosition - 1 - buy.size(), ' ');
        // The last two columns repeat buy and sell, each after 7 blanks.
        line += Fitted(quote->sell, Sources::BulletinValueWidth) + "       " + Fitted(quote->buy, Sources::BulletinValueWidth) + "       "
                + Fitted(quote->sell, Sources::BulletinValueWidth) + "\r\n";
        page += line;
    }
    return page + "</pre>\r\n</body>\r\n</html>\r\n";
}

QByteArray GoldPage(const Quotes &quotes)
{
    QByteArray page = HtmlHead(ToWin1254(u"Altın Fiyatları")) + "<table class=\"altin\">\r\n";
    // Rows follow the GoldKinds order and are matched by kind.key, so GoldQuotes keys must equal
    // those keys exactly.
    for (const Sources::GoldKind &kind : Sources::GoldKinds()) {
        const auto quote = quotes.constFind(kind.key.toString());
        if (quote == quotes.cend())
            continue;
        page += PositionedRow("    <tr class=\"altin\">\r\n      <td class=\"tur\">", kind.label, kind.buyPosition,
                              kind.sellPosition, Sources::GoldValueWidth, *quote);
    }
    return page + "</table>\r\n</body>\r\n</html>\r\n";
}

Quotes BankQuotes(const QString &pagePath)
{
    struct Base { const char16_t *key; double buy; double spread; };
    static const Base bases[] = {
        {u"USD", 1.5123, 0.0073}, {u"EURO", 2.0512, 0.0186}, {u"AUD", 1.3802, 0.0148},
        {u"SAR", 0.4015, 0.0057}, {u"GBP", 2.2710, 0.0225}, {u"JPY", 1.6420, 0.0160},
        {u"CHF", 1.4201, 0.0151}, {u"CAD", 1.4710, 0.0152}, {u"NOK", 0.2541, 0.0032},
        {u"DKK", 0.2755, 0.0028}, {u"SEK", 0.2098, 0.0030},
    };
    // A path not in BankPagePaths gives -1, which becomes 0, so an unknown page gets the first
    // page's figures.
    const qsizetype pageIndex = qMax<qsizetype>(0, BankPagePaths().indexOf(pagePath));
    int jpyDivisor = 1;
    // If no source has this page path, the divisor stays 1; if several match, the last one wins.
    for (const int source : BankSources())
        if (Sources::At(source).pagePath == pagePath)
            jpyDivisor = Sources::At(source).yenDivisor;

    Quotes quotes;
    for (const Base &base : bases) {
        const QString key = QString::fromUtf16(base.key);
        // Each page its own figures, a few ten-thousandths apart.
        double buy = base.buy + 0.0011 * double(pageIndex);
        // Example: USD on page index 2 buys at 1.5123 + 0.0022 = 1.5145 and sells at 1.5145 +
        // 0.0073 = 1.5218.
        double sell = buy + base.spread;
        // Pages whose reader does not divide get the yen per single yen: 1.6420 / 100 formats as
        // "0.0164".
        if (key == u"JPY" && jpyDivisor == 1) {
            buy /= 100;
            sell /= 100;
        }
        // left cuts each figure to the field width, dropping trailing digits that do not fit.
        quotes.insert(key, {Number(buy, 4).left(Sources::BankValueWidth), Number(sell, 4).left(Sources::BankValueWidth)});
    }
    return quotes;
}

Quotes BulletinQuotes()
{
    return {
        {QStringLiteral("USD"), {"1.5123", "1.5196"}}, {QStringLiteral("EURO"), {"2.0511", "2.0610"}},
        {QStringLiteral("AUD"), {"1.3780", "1.3870"}}, {QStringLiteral("SAR"), {"0.4029", "0.4052"}},
        {QStringLiteral("GBP"), {"2.2649", "2.2767"}}, {QStringLiteral("JPY"), {"1.6523", "1.6634"}},
        {QStringLiteral("CHF"), {"1.4209", "1.4302"}}, {QStringLiteral("CAD"), {"1.4787", "1.4854"}},
        {QStringLiteral("NOK"), {"0.2551", "0.2568"}}, {QStringLiteral("DKK"), {"0.2754", "0.2768"}},
        {QStringLiteral("SEK"), {"0.2098", "0.2119"}},
    };
}

Quotes GoldQuotes()
{
    return {
        {QStringLiteral("Ata Cumhuriyet"), {"358.000", "364.000"}}, {QStringLiteral("Çeyrek Altın"), {"87.5000", "89.2000"}},
        {QStringLiteral("Gremse Altın"), {"874.500", "891.000"}}, {QStringLiteral("Gram Altın (Has)"), {"54.7700", "55.1200"}},
        {QStringLiteral("Hamit Altın"), {"359.640", "366.000"}}, {QStringLiteral("Reşat Altın"), {"360.100", "367.500"}},
        {QStringLiteral("Tam Altın"), {"349.650", "356.000"}}, {QStringLiteral("Yarım Altın"), {"174.825", "178.000"}},
        {QStringLiteral("14 Ayar Altın"), {"31.2190", "33.1000"}}, {QStringLiteral("18 Ayar Altın"), {"38.8870", "41.0000"}},
        {QStringLiteral("22 Ayar Bilezik"), {"49.9500", "51.5000"}},
    };
}

QList<QString> BankPagePaths()
{
    // One path per bank source in BankSources order, so a path's index here matches its source's
    // place there.
    QList<QString> paths;
    for (const int source : BankSources())
        paths.append(Sources::At(source).pagePath.toString());
    return paths;
}

QList<int> BankSources()
{
    // Worker order: BMDThread1 "Serbest Piyasa", BMDThread2 "Garanti", …
    QList<int> sources;
    // The whole table is scanned once per worker number, so sources are grouped by worker and keep
    // table order within a worker; a worker outside 1 to WorkerComponents is left out.
    for (int worker = 1; worker <= Sources::WorkerComponents; ++worker)
        for (int s = 0; s < Sources::Count; ++s)
            if (Sources::At(s).worker == worker && Sources::At(s).kind == Sources::PageKind::Bank)
                sources.append(s);
    return sources;
}

QString FileNameFor(const QString &path)
{
    // Drops the first character, which is taken to be the leading slash; an empty path gives just
    // ".html".
    QString name = path.mid(1);
    name.replace(u'/', u'_');
    return name.endsWith(u".html") ? name : name + QStringLiteral(".html");
}

} // namespace SamplePages
