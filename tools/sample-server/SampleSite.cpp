/*
 * Builds each page and feed of the sample site from SampleFigures and the program's own tables
 * (Sources, Cities, SamplePages), and respond picks one of them by the request's path. The bank,
 * bulletin and gold pages are collected as SamplePages::Quotes keyed by currency or gold kind,
 * with each quote turned into fixed-width text before SamplePages lays out the HTML. The XML
 * bulletin, the fuel feed and the advertisement feed are put together here as byte strings.
 * Unknown paths, rejected bulletin dates and unknown city ids all end in a 404 page that echoes
 * what was asked.
 */
#include "sample-server/SampleSite.h"

#include "sample-server/SampleFigures.h"

#include "common/SamplePages.h"

#include "Hosts.h"
#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace SampleSite {
namespace {

using SampleFigures::Source;

// Only the body and content type are set, so the status stays at the default 200 and no extra
// headers are sent.
SampleResponse page(const QByteArray &body, const QByteArray &contentType)
{
    SampleResponse response;
    response.body = body;
    response.contentType = contentType;
    return response;
}

SampleResponse notFound(const QByteArray &path)
{
    SampleResponse response;
    response.status = 404;
    // The echoed path is percent-encoded with only '/', '?', '=' and '&' and unreserved characters
    // left as they are, so angle brackets and quotes from the request reach the page as %XX.
    response.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>404</title></head>"
                    "<body><h1>404 Sayfa bulunamadı</h1><p>"
                    + path.toPercentEncoding("/?=&") + "</p></body></html>\n";
    return response;
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QString siteUrl(const QString &path)
{
    // The path is appended as given, so callers pass it with its leading '/'.
    return QStringLiteral("http://") + QLatin1String(Hosts::Site) + path;
}

// Query values as sent; the fuel reader sends them unencoded ("34R").
QString queryValue(const QByteArray &query, const QString &key)
{
    // The query is read as Latin-1 and the value comes back percent-decoded; a key that is absent
    // gives an empty string.
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(key, QUrl::FullyDecoded);
}

SamplePages::Quote text(const SampleFigures::Quote &quote, int width)
{
    // Both sides are padded or cut by fixedWidth to the page's column width, then stored as
    // Latin-1 bytes.
    return {SampleFigures::fixedWidth(quote.buy, width).toLatin1(), SampleFigures::fixedWidth(quote.sell, width).toLatin1()};
}

} // namespace

QByteArray bankPage(int readerRow, const QDateTime &now)
{
    // readerRow indexes the reader table, and BankSources maps it to the Sources index whose row
    // holds the page's yen divisor.
    const Sources::Source &row = Sources::At(SamplePages::BankSources().at(readerRow));
    SamplePages::Quotes quotes;
    for (const Sources::Currency &currency : Sources::RowCurrencies()) {
        const QString key = currency.key.toString();
        // The figures are keyed by the reader row cast to SampleFigures::Source, not by the
        // Sources index.
        SampleFigures::Quote quote = SampleFigures::currency(Source(readerRow), key, now);
        // Pages whose reader divides the yen quote it per 100 yen.
        if (key == u"JPY" && row.yenDivisor == 100)
            quote = {quote.buy * 100, quote.sell * 100};
        quotes.insert(key, text(quote, Sources::BankValueWidth));
    }
    return SamplePages::BankPage(quotes);
}

QByteArray bulletinPage(QDate date, const QDateTime &now)
{
    SamplePages::Quotes quotes;
    for (const Sources::Currency &currency : Sources::RowCurrencies()) {
        const QString key = currency.key.toString();
        SampleFigures::Quote quote = SampleFigures::bulletin(key, date, now);
        // Unlike the bank pages, no divisor is checked here: every bulletin page gets the yen
        // times 100.
        if (key == u"JPY") // the bulletin quotes 100 yen
            quote = {quote.buy * 100, quote.sell * 100};
        quotes.insert(key, text(quote, Sources::BulletinValueWidth));
    }
    return SamplePages::BulletinPage(quotes);
}

namespace {

// Decimals as the XML bulletin gives them: five below ten, four above, trailing
// zeros dropped as the bank sometimes does.
QByteArray xmlFigure(double value)
{
    // Every number written with 'f' has a decimal point, so the chopping below stops there at the
    // latest: 1.2345 gives "1.23450" and then "1.2345", 34.5 gives "34.5000" and then "34.5", and
    // 40 gives "40.0000" and then "40".
    QByteArray text = QByteArray::number(value, 'f', value < 10 ? 5 : 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

QByteArray xmlElement(const char *name, const QByteArray &text)
{
    // Empty text gives a self-closing element such as <ForexBuying/>; each element sits on its own
    // CRLF line indented by three tabs.
    return text.isEmpty() ? "\t\t\t<" + QByteArray(name) + "/>\r\n"
                          : "\t\t\t<" + QByteArray(name) + '>' + text + "</" + name + ">\r\n";
}

// Weekdays of the year up to the date: the bulletin's number.
int bulletinNumber(QDate date)
{
    // Monday to Friday count as 1 each (the bool adds as 0 or 1), and holidays are not skipped;
    // since 1 January 2024 was a Monday, 3 January 2024 gets number 3.
    int number = 0;
    for (QDate d(date.year(), 1, 1); d <= date; d = d.addDays(1))
        number += d.dayOfWeek() <= 5;
    return number;
}

} // namespace

QByteArray bulletinXml(QDate date, const QDateTime &now)
{
    struct Row
    {
        QStringView code;
        const char *name;
        bool crossOther; // quoted in dollars per unit
    };
    // The bank's order, not the sheet's: the reader goes by code.
    static constexpr Row rows[] = {
        {u"USD", "US DOLLAR", false},      {u"AUD", "AUSTRALIAN DOLLAR", true}, {u"DKK", "DANISH KRONE", false},
        {u"EUR", "EURO", true},            {u"GBP", "POUND STERLING", true},    {u"CHF", "SWISS FRANK", false},
        {u"SEK", "SWEDISH KRONA", false},  {u"CAD", "CANADIAN DOLLAR", false},  {u"NOK", "NORWEGIAN KRONE", false},
        {u"SAR", "SAUDI RIYAL", false},    {u"JPY", "JAPENESE YEN", false},
    };
    // The dollar's bulletin quote is fetched once and serves as the other side of every cross rate
    // below.
    const SampleFigures::Quote dollar = SampleFigures::bulletin(QStringLiteral("USD"), date, now);

    // The header carries the date twice, day first and month first, and the bulletin number as
    // year/number, for example 2024/3.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>\r\n"
                     "<?xml-stylesheet type=\"text/xsl\" href=\"kurlar.xsl\"?>\r\n<Tarih_Date Tarih=\""
                     + date.toString(u"dd.MM.yyyy").toLatin1() + "\" Date=\"" + date.toString(u"MM/dd/yyyy").toLatin1()
                     + "\"  Bulten_No=\"" + QByteArray::number(date.year()) + '/'
                     + QByteArray::number(bulletinNumber(date)) + "\" >\r\n";
    int order = 0;
    for (const Row &row : rows) {
        // Looks up the row's currency in the program's table by code; the key and the html label
        // come from there.
        const Sources::Currency *currency = nullptr;
        for (const Sources::Currency &c : Sources::RowCurrencies())
            if (c.code == row.code)
                currency = &c;
        const SampleFigures::Quote quote = SampleFigures::bulletin(currency->key.toString(), date, now);
        // The yen is quoted per 100, and the unit multiplies every forex and banknote figure of
        // its row.
        const int unit = row.code == u"JPY" ? 100 : 1;
        // The Turkish name is the html bulletin's label without its unit; Windows-1254
        // and ISO-8859-9 agree on its letters.
        const QByteArrayView label = currency->bulletinLabel;
        // Only buying figures are used: a cross-other row gives dollars per unit, for example 35.0
        // / 32.0 = 1.09375 for the euro, and any other row gives units per dollar, for example
        // 32.0 / 3.2 = 10.
        const double cross = row.crossOther ? quote.buy / dollar.buy : dollar.buy / quote.buy;
        // Isim is the label after its first blank; with no blank, indexOf gives -1 and the whole
        // label is kept. Banknote figures are the forex ones times fixed factors. CrossRateUSD is
        // left empty for the dollar and for cross-other rows, and CrossRateOther is filled only
        // for those rows. The order counts from 0, so the row added after the loop gets the next
        // number.
        xml += "\t<Currency CrossOrder=\"" + QByteArray::number(order++) + "\" Kod=\"" + row.code.toLatin1()
               + "\" CurrencyCode=\"" + row.code.toLatin1() + "\">\r\n" + xmlElement("Unit", QByteArray::number(unit))
               + xmlElement("Isim", label.sliced(label.indexOf(' ') + 1).toByteArray())
               + xmlElement("CurrencyName", row.name) + xmlElement("ForexBuying", xmlFigure(quote.buy * unit))
               + xmlElement("ForexSelling", xmlFigure(quote.sell * unit))
               + xmlElement("BanknoteBuying", xmlFigure(quote.buy * unit * 0.9993))
               + xmlElement("BanknoteSelling", xmlFigure(quote.sell * unit * 1.0015))
               + '\t' + xmlElement("CrossRateUSD", row.code == u"USD" || row.crossOther ? QByteArray() : xmlFigure(cross))
               + '\t' + xmlElement("CrossRateOther", row.crossOther ? xmlFigure(cross) : QByteArray()) + "\t</Currency>\r\n";
    }
    // The special drawing right: a cross rate, no forex figures.
    xml += "\t<Currency CrossOrder=\"" + QByteArray::number(order) + "\" Kod=\"XDR\" CurrencyCode=\"XDR\">\r\n"
           + xmlElement("Unit", "1") + xmlElement("Isim", "\xD6ZEL \xC7" "EKME HAKKI (SDR)")
           + xmlElement("CurrencyName", "SPECIAL DRAWING RIGHT (SDR)") + xmlElement("ForexBuying", {})
           + xmlElement("ForexSelling", {}) + xmlElement("BanknoteBuying", {}) + xmlElement("BanknoteSelling", {})
           + '\t' + xmlElement("CrossRateUSD", "1.33287") + '\t' + xmlElement("CrossRateOther", {})
           + "\t</Currency>\r\n</Tarih_Date>\r\n";
    return xml;
}

QByteArray goldPage(const QDateTime &now)
{
    SamplePages::Quotes quotes;
    // One quote per gold kind, keyed by the kind's key; unlike the currency pages, no date comes
    // into it, only the clock.
    for (const Sources::GoldKind &kind : Sources::GoldKinds()) {
        const QString key = kind.key.toString();
        quotes.insert(key, text(SampleFigures::gold(key, now), Sources::GoldValueWidth));
    }
    return SamplePages::GoldPage(quotes);
}

QDate bulletinDate(const QByteArray &path, QDate today)
{
    // A weekend day steps back to Friday, so a Sunday goes two days back; if that Friday comes
    // before the first bulletin, the date is invalid.
    if (path == "/kurlar/today.xml") {
        QDate date = today;
        while (date.dayOfWeek() > 5)
            date = date.addDays(-1);
        return date < FirstBulletin ? QDate() : date;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^/kurlar/(\\d{4})(\\d{2})/(\\d{2})(\\d{2})(\\d{4})\\.(html|xml)$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(path));
    if (!m.hasMatch())
        return {};
    const int folderYear = m.captured(1).toInt(), folderMonth = m.captured(2).toInt();
    // The captures run folder year, folder month, day, month, year, so QDate takes them as 5, 4,
    // 3.
    const QDate date(m.captured(5).toInt(), m.captured(4).toInt(), m.captured(3).toInt());
    // Rejects days that do not exist, such as 31 February, and a file filed under the wrong month,
    // for example /kurlar/202402/01032024.xml, which names 1 March inside February's folder.
    if (!date.isValid() || date.year() != folderYear || date.month() != folderMonth)
        return {};
    // No bulletin comes before the first one, after today or on a weekend; holidays are not
    // checked.
    if (date < FirstBulletin || date > today || date.dayOfWeek() > 5)
        return {};
    return date;
}

QByteArray fuelFeed(int cityIndex, QDate date)
{
    const City &city = Cities().at(std::size_t(cityIndex));
    // No blanks between elements: the reader walks plain sibling lists, and
    // whitespace nodes would count as rows there.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>"
                     + escaped(QStringLiteral("Akaryakıt Fiyatları - ") + city.text.trimmed().toString())
                     + "</title><link>" + escaped(siteUrl(QStringLiteral("/"))) + "</link>"
                     + "<description>" + escaped(QStringLiteral("Pompa fiyatları, litre başına"))
                     + "</description><pubDate>"
                     + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy")).toLatin1()
                     + " 06:00:00 +0300</pubDate>";
    for (int kind = 0; kind < int(std::size(SampleFigures::FuelKinds)); ++kind) {
        const double price = SampleFigures::fuel(kind, cityIndex, date);
        // Two decimals with a comma separator, so 43.5 becomes "43,50 TL".
        const QString text = QString::number(price, 'f', 2).replace(u'.', u',') + QStringLiteral(" TL");
        xml += "<item><title>" + escaped(QString::fromUtf8(SampleFigures::FuelKinds[kind].title))
               + "</title><description>" + escaped(text) + "</description></item>";
    }
    xml += "</channel></rss>\n";
    return xml;
}

QByteArray advertisementFeed()
{
    struct Entry
    {
        const char *client;
        const char *path;
        const char *hint;
        const char *colour;
        const char *style;
    };
    static constexpr Entry entries[] = {
        {"Tarvena: döviz, altın ve akaryakıt fiyatları tek pencerede", "/",
         "Web sayfamızı ziyaret edin", "clNavy", "1"},
        {"Programı geliştirmemize destek olun - Destekleyenler", "/destekleyenler.html",
         "Bağışta bulunanlar", "clMaroon", "3"},
        {"81 ilin akaryakıt fiyatları Benzin - Petrol sekmesinde", "/",
         "Şehrinizi seçip Güncelle'ye basın", "$00007F00", "2"},
        {"Görüş ve önerileriniz için web sayfamıza bekleriz", "/",
         "Tarvena web sayfası", "clRed", "0"},
    };
    // As the fuel feed: no whitespace nodes among "Reklam"'s children, they are counted.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Reklam>";
    int n = 0;
    for (const Entry &e : entries) {
        // n is incremented before use, so the four entries become item1 to item4.
        const QByteArray tag = "item" + QByteArray::number(++n);
        xml += '<' + tag + "><Client>" + escaped(QString::fromUtf8(e.client)) + "</Client><Link>"
               + escaped(siteUrl(QString::fromUtf8(e.path))) + "</Link><Hint>" + escaped(QString::fromUtf8(e.hint))
               + "</Hint><Renk>" + e.colour + "</Renk><Stil>" + e.style + "</Stil></" + tag + '>';
    }
    xml += "</Reklam>\n";
    return xml;
}

QByteArray supportersPage()
{
    static constexpr const char *names[] = {
        "Ayşe Kaya", "Mehmet Öztürk", "Zeynep Arslan", "Emre Çelik", "Elif Şahin",
        "Burak Aydın", "Selin Koç", "Oğuz Yıldız", "Gülşen Erdem", "Kerem Doğan",
    };
    QByteArray html = "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Destekleyenler</title>\n"
                      "<style>body{font-family:Arial,sans-serif;font-size:12px;margin:8px;color:#123}"
                      ".baslik{font-size:14px;font-weight:bold;color:#0a3d7a}</style></head>\n"
                      "<body><p class=\"baslik\">Tarvena'yı Destekleyenler</p>\n<p>Bağışlarıyla programın gelişmesine katkıda "
                      "bulunan herkese teşekkür ederiz.</p>\n<ul>\n";
    for (const char *name : names)
        html += "<li>" + escaped(QString::fromUtf8(name)) + "</li>\n";
    html += "</ul>\n</body></html>\n";
    return html;
}

QByteArray frontPage()
{
    return "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Tarvena</title></head>\n"
           "<body><h1>Tarvena</h1>\n<p>Döviz kurları, altın ve akaryakıt fiyatları tek pencerede.</p>\n"
           "<p><a href=\"/destekleyenler.html\">Destekleyenler</a></p>\n</body></html>\n";
}

SampleResponse respond(const SampleRequest &request, const QDateTime &now)
{
    // The bank, html bulletin and gold pages are declared windows-1254, and the XML bulletin
    // iso-8859-9 to match its own prolog.
    static const QByteArray win1254 = "text/html; charset=windows-1254";
    const QByteArray &path = request.path;

    if (path == "/banka" || path.startsWith("/banka/")) {
        const QList<int> banks = SamplePages::BankSources();
        for (int row = 0; row < int(banks.size()); ++row) {
            // The path must equal a bank source's page path exactly, and the loop's row is passed
            // on as the reader row.
            if (path == Sources::At(banks[row]).pagePath.toLatin1())
                return page(bankPage(row, now), win1254);
        }
        return notFound(path);
    }
    if (path.startsWith("/kurlar/")) {
        // bulletinDate accepts only ".html", ".xml" and "/kurlar/today.xml", so everything else
        // that passes is html.
        const QDate date = bulletinDate(path, now.date());
        if (!date.isValid())
            return notFound(path);
        return path.endsWith(".xml") ? page(bulletinXml(date, now), "text/xml; charset=iso-8859-9")
                                     : page(bulletinPage(date, now), win1254);
    }
    if (path == "/fiyat")
        return page(goldPage(now), win1254);
    if (path == "/feed/benzin.php") {
        const QString id = queryValue(request.query, QStringLiteral("cityid"));
        const QString id2 = queryValue(request.query, QStringLiteral("cityid2"));
        const auto &cities = Cities();
        for (int i = 0; i < int(cities.size()); ++i) {
            const City &city = cities[std::size_t(i)];
            // A city must match on both ids, each compared as given after decoding.
            if (city.cityId == id && city.cityId2 == id2)
                return page(fuelFeed(i, now.date()), "text/xml; charset=utf-8");
        }
        // The 404 echoes the whole target, query included, so the ids that were sent can be seen.
        return notFound(request.target);
    }
    if (path == "/reklam.xml")
        return page(advertisementFeed(), "text/xml; charset=utf-8");
    if (path == "/destekleyenler.html")
        return page(supportersPage(), "text/html; charset=utf-8");
    if (path == "/" || path == "/index.html")
        return page(frontPage(), "text/html; charset=utf-8");
    return notFound(path);
}

} // namespace SampleSite
