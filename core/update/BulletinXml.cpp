#include "core/update/BulletinXml.h"

#include "core/util/Win1254.h"
#include "core/update/DecimalText.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>
#include <tuple>

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// The encoding the XML declaration names, lower case; empty when it names none.
QByteArray DeclaredEncoding(QByteArrayView xml)
{
    if (xml.startsWith(Utf8Bom))
        xml = xml.sliced(Utf8Bom.size());
    if (!xml.startsWith("<?xml"))
        return {};
    const qsizetype end = xml.indexOf("?>");
    const QByteArrayView declaration = end < 0 ? QByteArrayView() : xml.first(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += qsizetype(sizeof("encoding") - 1);
    const auto skipBlanks = [&] {
        while (at < declaration.size() && QByteArrayView(" \t\r\n").contains(declaration[at]))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    if (close < 0)
        return {};
    return declaration.sliced(at + 1, close - at - 1).toByteArray().toLower();
}

// The bulletin as text, decoded here for the encodings it has come in, so that
// reading does not depend on which codecs the Qt at hand was built with.
// Nothing for another declared encoding, which is left to QXmlStreamReader.
std::optional<QString> DecodedText(QByteArrayView xml)
{
    const QByteArray name = DeclaredEncoding(xml);
    // Windows-1254 is ISO-8859-9 with printable characters where the latter has
    // control codes (0x80 to 0x9F), which no bulletin carries.
    if (name == "iso-8859-9" || name == "iso8859-9" || name == "iso_8859-9" || name == "latin5"
        || name == "windows-1254" || name == "cp1254")
        return FromWin1254(xml);
    if (name.isEmpty() || name == "utf-8" || name == "utf8") {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(xml);
        // Turkish bytes under a missing or wrong declaration: the names are not
        // needed, and must not cost the figures.
        return utf8.hasError() ? FromWin1254(xml) : text;
    }
    return std::nullopt;
}

struct Entry
{
    bool seen = false;
    QString unit;
    QString buy;
    QString sell;
};

enum class Field { None, Unit, Buy, Sell };

Field FieldNamed(QStringView name)
{
    if (name == u"Unit")
        return Field::Unit;
    if (name == u"ForexBuying")
        return Field::Buy;
    if (name == u"ForexSelling")
        return Field::Sell;
    return Field::None;
}

// The row of a shown currency, -1 for one not shown.
int RowOf(QStringView code)
{
    const auto &currencies = Sources::RowCurrencies();
    for (int row = 0; row < int(currencies.size()); ++row) {
        if (currencies[std::size_t(row)].code == code)
            return row;
    }
    return -1;
}

// A unit as the bulletin writes it: digits only, at most nine of them.
std::optional<int> UnitOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return trimmed.toInt();
}

BulletinXml Failed(BulletinXml result, BulletinXml::Status status, const QString &error)
{
    result.status = status;
    result.error = error;
    result.rows = {};
    return result;
}

} // namespace

BulletinXml ReadBulletinXml(QByteArrayView xml, QDate expected)
{
    using Status = BulletinXml::Status;
    BulletinXml result;

    QXmlStreamReader reader;
    if (const std::optional<QString> text = DecodedText(xml))
        reader.addData(*text);
    else
        reader.addData(xml.toByteArray());

    std::array<Entry, Sources::RowCount> entries;
    int depth = 0;
    int row = -1; // the shown currency being read
    Field field = Field::None;
    QString fieldText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Entities are how a small document grows huge; a bulletin declares none.
            return Failed(result, Status::NotABulletin, QStringLiteral("document type declaration refused"));
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (reader.name() != u"Tarih_Date")
                    return Failed(result, Status::NotABulletin,
                                  QStringLiteral("root element is %1, not Tarih_Date").arg(reader.name()));
                const QString tarih = reader.attributes().value(QLatin1String("Tarih")).trimmed().toString();
                result.date = QDate::fromString(tarih, u"dd.MM.yyyy");
                if (!result.date.isValid())
                    return Failed(result, Status::NotABulletin, QStringLiteral("unreadable Tarih \"%1\"").arg(tarih));
                if (expected.isValid() && result.date != expected)
                    return Failed(result, Status::OtherDate,
                                  QStringLiteral("bulletin of %1, not of %2")
                                      .arg(result.date.toString(Qt::ISODate), expected.toString(Qt::ISODate)));
            } else if (depth == 2 && reader.name() == u"Currency") {
                const QXmlStreamAttributes attributes = reader.attributes();
                QStringView code = attributes.value(QLatin1String("CurrencyCode")).trimmed();
                if (code.isEmpty())
                    code = attributes.value(QLatin1String("Kod")).trimmed();
                row = RowOf(code);
                // A currency listed twice: the first entry counts.
                if (row >= 0 && entries[std::size_t(row)].seen)
                    row = -1;
                if (row >= 0)
                    entries[std::size_t(row)].seen = true;
            } else if (depth == 3 && row >= 0) {
                field = FieldNamed(reader.name());
                fieldText.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth == 3 && field != Field::None)
                fieldText += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3 && field != Field::None) {
                Entry &entry = entries[std::size_t(row)];
                (field == Field::Unit ? entry.unit : field == Field::Buy ? entry.buy : entry.sell) = fieldText;
                field = Field::None;
            } else if (depth == 2) {
                row = -1;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return Failed(result, Status::NotABulletin,
                      QStringLiteral("not XML, line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));

    const auto &currencies = Sources::RowCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        const Entry &entry = entries[i];
        const QString code = currencies[i].code.toString();
        result.badRow = int(i);
        if (!entry.seen)
            return Failed(result, Status::MissingCurrency, QStringLiteral("%1 is not in the bulletin").arg(code));
        const std::optional<int> unit = UnitOf(entry.unit);
        if (!unit || !DividedByUnit("1", *unit)) // which divides by powers of ten only
            return Failed(result, Status::BadFigure,
                          QStringLiteral("%1: Unit \"%2\" is not a power of ten").arg(code, entry.unit.trimmed()));
        for (const auto &[text, name, figure] :
             {std::tuple{&entry.buy, "ForexBuying", &result.rows[i].buy},
              std::tuple{&entry.sell, "ForexSelling", &result.rows[i].sell}}) {
            const QString trimmed = text->trimmed();
            const std::optional<QByteArray> shifted = DividedByUnit(trimmed.toLatin1(), *unit);
            // A rate of nothing is a fault of the bulletin, not a price.
            if (!shifted || *shifted == "0")
                return Failed(result, Status::BadFigure,
                              QStringLiteral("%1: %2 \"%3\" is not a figure").arg(code, QLatin1String(name), trimmed));
            *figure = QString::fromLatin1(*shifted);
        }
    }
    result.status = Status::Ok;
    result.badRow = -1;
    return result;
}
