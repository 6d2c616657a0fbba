/*
 * A table model over a comparison result, one row per source. Each cell is derived on request from
 * its row and column in several forms. Display text uses the Turkish locale with groups, copy text
 * uses a plain decimal comma, and the sort value is a typed value. `setResult` replaces the whole
 * result with a model reset. The sort proxy orders by the sort role, keeps empty cells last and
 * leaves ties in source order.
 */
#include "gui/compare/ComparisonModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>

#include <cmath>

namespace {

// Whatever the system's settings, the comparison is read the Turkish way.
const QLocale &turkish()
{
    // Built once on first use and shared by every call.
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString grouped(double value, int decimals)
{
    // Turkish grouping: 1234.5 with 2 decimals gives "1.234,50".
    return turkish().toString(value, 'f', decimals);
}

// For a spreadsheet set to Turkish: a decimal comma and no groups, which it could misread.
QString plain(double value, int decimals)
{
    // `QString::number` always writes '.', so it is swapped: 1234.5 with 2 decimals gives
    // "1234,50".
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', u',');
    return text;
}

QString percent(double value)
{
    // The sign comes from the value and the digits from its magnitude, so a value that rounds to
    // zero gets no sign. For example, -0.004 gives "%0,00" and 1.5 gives "+%1,50".
    const QString figure = grouped(std::abs(value), 2);
    if (figure == grouped(0, 2))
        return u'%' + figure;
    return (value < 0 ? QStringLiteral("-%") : QStringLiteral("+%")) + figure;
}

// Rates get 4 decimals, the percentage columns 2 and the TL amount columns 2.
constexpr int RateDecimals = 4;
constexpr int PercentDecimals = 2;
constexpr int AmountDecimals = 2;

std::optional<double> valueOf(const Compare::Row &row, int column)
{
    switch (column) {
    case ComparisonModel::BuyColumn: return row.buy;
    case ComparisonModel::SellColumn: return row.sell;
    case ComparisonModel::SpreadColumn: return row.spread;
    case ComparisonModel::BuyFromCentralColumn: return row.buyFromCentral;
    case ComparisonModel::SellFromCentralColumn: return row.sellFromCentral;
    case ComparisonModel::CostColumn: return row.cost;
    case ComparisonModel::OverBestColumn: return row.overBest;
    // Source, stamp and marks columns carry no figure.
    default: return std::nullopt;
    }
}

int decimalsOf(int column)
{
    switch (column) {
    case ComparisonModel::BuyFromCentralColumn:
    case ComparisonModel::SellFromCentralColumn:
        return PercentDecimals;
    case ComparisonModel::CostColumn:
    case ComparisonModel::OverBestColumn:
        return AmountDecimals;
    default:
        return RateDecimals;
    }
}

bool isPercent(int column)
{
    return column == ComparisonModel::BuyFromCentralColumn || column == ComparisonModel::SellFromCentralColumn;
}

} // namespace

void ComparisonModel::setResult(const Compare::Result &result, QDate today)
{
    // A full reset, since the row count and every cell can change; `today` decides which dates
    // read "bugün".
    beginResetModel();
    m_result = result;
    m_today = today;
    endResetModel();
}

int ComparisonModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: valid parents have no children.
    return parent.isValid() ? 0 : int(m_result.rows.size());
}

int ComparisonModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ComparisonModel::marks(const Compare::Row &row) const
{
    QStringList marks;
    if (row.reference)
        marks << QStringLiteral("gösterge");
    if (row.cheapest)
        marks << QStringLiteral("en ucuz alış");
    if (row.dearest)
        marks << QStringLiteral("en iyi satış");
    // Never updated and old are exclusive; only an old rate carries its date.
    if (!row.updated)
        marks << QStringLiteral("hiç güncellenmedi");
    else if (row.old)
        marks << QStringLiteral("eski kur (%1)").arg(row.date.toString(u"dd.MM.yyyy"));
    return marks.join(QStringLiteral(", "));
}

bool ComparisonModel::isBestCell(const Compare::Row &row, int column) const
{
    // The sell cell marks the cheapest place to buy and the buy cell the best place to sell,
    // matching the marks' wording.
    return (column == SellColumn && row.cheapest) || (column == BuyColumn && row.dearest);
}

QString ComparisonModel::display(const Compare::Row &row, int column) const
{
    switch (column) {
    case SourceColumn:
        return Sources::At(row.source).caption.toString();
    case StampColumn: {
        if (!row.updated)
            return QStringLiteral("hiç güncellenmedi");
        if (!row.date.isValid())
            return QStringLiteral("bilinmiyor");
        // The time is shown only when a full stamp exists, so a date-only row reads e.g.
        // "12.03.2025".
        const QString time = row.stamp.isValid() ? row.stamp.time().toString(u"HH:mm") : QString();
        QString text = row.date == m_today ? QStringLiteral("bugün") : row.date.toString(u"dd.MM.yyyy");
        if (!time.isEmpty())
            text += u' ' + time;
        if (row.old)
            text += QStringLiteral(" (eski)");
        return text;
    }
    case MarksColumn:
        return marks(row);
    default: {
        const std::optional<double> value = valueOf(row, column);
        if (!value)
            return {};
        return isPercent(column) ? percent(*value) : grouped(*value, decimalsOf(column));
    }
    }
}

QString ComparisonModel::copyText(const Compare::Row &row, int column) const
{
    switch (column) {
    case SourceColumn:
    case MarksColumn:
        return display(row, column);
    case StampColumn:
        // Copying keeps seconds, or the date alone when there is no full stamp.
        return row.stamp.isValid() ? row.stamp.toString(u"dd.MM.yyyy HH:mm:ss")
                                   : (row.date.isValid() ? row.date.toString(u"dd.MM.yyyy") : QString());
    default: {
        const std::optional<double> value = valueOf(row, column);
        return value ? plain(*value, decimalsOf(column)) : QString();
    }
    }
}

QVariant ComparisonModel::sortValue(const Compare::Row &row, int column) const
{
    switch (column) {
    case SourceColumn:
        return display(row, column);
    case StampColumn:
        if (row.stamp.isValid())
            return row.stamp;
        // Date-only rows sort as the start of their day, so they compare with full stamps; rows
        // with neither give an invalid value.
        return row.date.isValid() ? QVariant(row.date.startOfDay()) : QVariant();
    case MarksColumn: {
        const QString text = marks(row);
        // No marks gives an invalid value, so such rows sort as empty cells.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default: {
        const std::optional<double> value = valueOf(row, column);
        return value ? QVariant(*value) : QVariant();
    }
    }
}

QVariant ComparisonModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes get no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const Compare::Row &row = m_result.rows[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case SortRole:
        return sortValue(row, column);
    case CopyRole:
        return copyText(row, column);
    case Qt::TextAlignmentRole:
        // Text columns are left-aligned and figures right-aligned.
        if (column == SourceColumn || column == StampColumn || column == MarksColumn)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: {
        // Bold as well as coloured: the mark must not rest on colour alone.
        if (!isBestCell(row, column) && !(row.old && column == StampColumn) && !row.reference)
            return {};
        QFont font;
        font.setBold(isBestCell(row, column) || (row.old && column == StampColumn));
        // Reference rows are italic except on their best cells, which are bold instead.
        font.setItalic(row.reference && !isBestCell(row, column));
        return font;
    }
    case Qt::BackgroundRole:
        if (isBestCell(row, column))
            return QBrush(QColor(0xc6, 0xef, 0xce));
        return {};
    case Qt::ForegroundRole:
        if (isBestCell(row, column))
            return QBrush(QColor(0x00, 0x61, 0x00));
        // The best-cell colour wins over the old-rate colour; the source name keeps the default.
        if (row.old && column != SourceColumn)
            return QBrush(QColor(0x9c, 0x57, 0x00));
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        // The tooltip carries only the notes, and nothing when there are none. The accessible text
        // is the cell text, with the notes appended after ", " when present.
        QString text = display(row, column);
        if (role == Qt::AccessibleTextRole && text.isEmpty())
            text = QStringLiteral("boş");
        // Screen readers drop a lone minus before a figure: the sign is said as a word.
        if (role == Qt::AccessibleTextRole && text.startsWith(u'-'))
            text = QStringLiteral("eksi ") + text.mid(1);
        QStringList notes;
        if (column == SellColumn && row.cheapest)
            notes << QStringLiteral("en ucuz alış");
        if (column == BuyColumn && row.dearest)
            notes << QStringLiteral("en iyi satış");
        if (row.old && (column == BuyColumn || column == SellColumn))
            notes << QStringLiteral("eski kur, %1 tarihli").arg(row.date.toString(u"dd.MM.yyyy"));
        if (notes.isEmpty())
            return role == Qt::ToolTipRole ? QVariant() : QVariant(text);
        return role == Qt::ToolTipRole ? notes.join(QStringLiteral(", ")) : text + QStringLiteral(", ") + notes.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both arrays are indexed by column, so their order must follow the column enumeration.
    static const char16_t *const titles[ColumnCount] = {
        u"Kaynak", u"Alış", u"Satış", u"Makas", u"Alış / TCMB", u"Satış / TCMB",
        u"Maliyet (TL)", u"En iyiden fazla (TL)", u"Güncelleme", u"Durum",
    };
    static const char16_t *const tips[ColumnCount] = {
        u"Kurun alındığı yer",
        u"Kaynağın döviz alış fiyatı: size ödediği",
        u"Kaynağın döviz satış fiyatı: sizden istediği",
        u"Satış ile alış arasındaki fark",
        u"Alış fiyatının Merkez Bankası alışından yüzde farkı",
        u"Satış fiyatının Merkez Bankası satışından yüzde farkı",
        u"Yazılan tutarı bu kaynaktan almanın maliyeti",
        u"Bu kaynaktan almanın en ucuz yerden fazlası",
        u"Kurun son güncellendiği zaman",
        u"En iyi yer, gösterge ve eski kur işaretleri",
    };
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(titles[section]);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf16(tips[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ComparisonSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // An empty cell says nothing: below the others whichever way the column is sorted.
    const bool descending = sortOrder() == Qt::DescendingOrder;
    // Equal cells keep the sources' order, whichever way the column is sorted.
    const bool inSourceOrder = descending ? left.row() > right.row() : left.row() < right.row();
    // Empty cells are tested first, since they must not go through the comparisons below.
    if (!a.isValid() || !b.isValid()) {
        if (a.isValid() == b.isValid())
            return inSourceOrder;
        // The proxy reverses results for descending order, so an empty cell counts as smaller
        // there to end up last. Ascending, the filled one is smaller.
        return descending ? !a.isValid() : !b.isValid();
    }
    if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString) {
        // Strings are compared by locale, so Turkish letters sort in their place.
        const int c = QString::localeAwareCompare(a.toString(), b.toString());
        return c == 0 ? inSourceOrder : c < 0;
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    // Values that cannot be ordered are treated as equal and keep the sources' order.
    if (order == QPartialOrdering::Equivalent || order == QPartialOrdering::Unordered)
        return inSourceOrder;
    return order == QPartialOrdering::Less;
}
