/*
 * Helpers that every command of the command line shares, turning rows, run outcomes, figures,
 * dates and stamps into the names, keys and text they print. Most of them hand the work to the
 * core's own formatting (PeopleCsv, CrossRates, Compare), so that the command line writes figures
 * the way the window does. Progress keeps a single rewritable status line on the error stream, and
 * it must be cleared before any other message is written there.
 */
#include "cli/Common.h"

#include "core/calc/CrossRates.h"
#include "core/compare/Comparison.h"
#include "core/csv/PeopleCsv.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/update/UpdateService.h"

#include <QLocale>

namespace Cli::Common {

// Built once, at static initialisation, in the order of Sources::CurrencyWordList(); itemName adds
// one to a row, so row 0 names the second entry.
const QStringList CurrencyNames = [] {
    QStringList names;
    for (const Sources::CurrencyWords &words : Sources::CurrencyWordList())
        names.append(words.name.toString());
    return names;
}();

// An empty storePath falls back to the store in the temporary folder; update calls this inside a
// try and treats an exception as exit status StoreUnusable.
QString storePathOf(const CommandLineEnvironment &environment)
{
    return environment.storePath.isEmpty() ? RateStore::PathIn({}) : environment.storePath;
}

// Gold rows index GoldKinds() directly, while currency rows are offset by one like CurrencyNames,
// so row 0 is CodeOfCurrency(1); the row must lie within the source's rows.
QString itemCode(int source, int row)
{
    return source == Sources::Gold ? Sources::GoldKinds()[std::size_t(row)].shortName.toString()
                                   : CodeOfCurrency(row + 1);
}

QString itemName(int source, int row)
{
    return source == Sources::Gold ? Sources::GoldKinds()[std::size_t(row)].key.toString() : CurrencyNames[row + 1];
}

// A stored or fresh figure as a JSON number; null where it is not one.
QJsonValue number(const QString &text)
{
    // Stored figures use a decimal point, so text that does not parse becomes JSON null rather
    // than 0.
    const std::optional<double> value = ParseNumber(text, u'.');
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Figures as the table shows them to a Turkish reader: decimal comma.
QString turkishFigure(const QString &text)
{
    return PeopleCsv::Figure(text);
}

// Stable English keys for the JSON "outcome" field; a value outside the enum yields an empty
// string.
QString outcomeKey(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Stored: return QStringLiteral("stored");
    case RunOutcome::NoBulletin: return QStringLiteral("no-bulletin");
    case RunOutcome::NoRates: return QStringLiteral("no-rates");
    case RunOutcome::DownloadFailed: return QStringLiteral("download-failed");
    case RunOutcome::BadFigure: return QStringLiteral("bad-figure");
    case RunOutcome::OtherDate: return QStringLiteral("other-date");
    case RunOutcome::Implausible: return QStringLiteral("implausible");
    case RunOutcome::Read: return QStringLiteral("read");
    case RunOutcome::StoreFailed: return QStringLiteral("store-failed");
    case RunOutcome::Stopped: return QStringLiteral("stopped");
    case RunOutcome::Unchanged: return QStringLiteral("unchanged");
    }
    return {};
}

// Turkish text for people; the five failure outcomes share FailureReason's wording, and NoBulletin
// names the bulletin date that was asked for.
QString outcomeText(const UpdateResult &result)
{
    switch (result.outcome) {
    case RunOutcome::Stored: return QStringLiteral("güncellendi");
    case RunOutcome::NoBulletin:
        return QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı ! (%1)").arg(dateText(result.bulletinDate));
    case RunOutcome::NoRates: return QStringLiteral("Kur bilgisi yok");
    case RunOutcome::Read: return QStringLiteral("okundu");
    case RunOutcome::Stopped: return QStringLiteral("durduruldu");
    case RunOutcome::Unchanged: return QStringLiteral("değişmemiş");
    case RunOutcome::DownloadFailed:
    case RunOutcome::BadFigure:
    case RunOutcome::OtherDate:
    case RunOutcome::Implausible:
    case RunOutcome::StoreFailed:
        return FailureReason(result);
    }
    return {};
}

QDateTime stampOf(const QString &date, const QString &time)
{
    return Compare::ParseStamp(date, time);
}

QJsonValue isoOrNull(const QDateTime &stamp)
{
    if (!stamp.isValid())
        return QJsonValue(QJsonValue::Null);
    // A local time says nothing of its offset in ISO form; one with a fixed offset does.
    const QDateTime local = stamp.toLocalTime();
    // Rebuilding with a fixed offset makes ISODate write it, e.g. 11:30 local at three hours east
    // becomes "…T11:30:00+03:00".
    QString text = QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, local.offsetFromUtc()).toString(Qt::ISODate);
    // A zero offset comes out as "Z"; it is rewritten so that every stamp has the same "+hh:mm"
    // form.
    if (text.endsWith(u'Z')) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

QString dateText(QDate date)
{
    return PeopleCsv::Date(date);
}

QString stampText(const QDateTime &stamp)
{
    return PeopleCsv::Stamp(stamp);
}

QString amountText(long double value, int decimals, Format format)
{
    // Decimal comma and point grouping, e.g. 4000.25 gives "4.000,25"; CSV drops the points,
    // giving "4000,25".
    QString text = CrossRates::FormatPattern(value, decimals, u',', u'.');
    if (format == Format::Csv)
        text.remove(u'.');
    return text;
}

void Progress::show(const QString &text)
{
    // When not shown (or after clear), nothing is ever written.
    if (!m_shown)
        return;
    // The carriage return goes back to the start of the line and ESC[K erases what the old text
    // left to its right.
    if (m_escapes) {
        m_err << u'\r' << text << QStringLiteral("\x1b[K") << Qt::flush;
        return;
    }
    // Blanks over what the previous line left.
    m_err << u'\r' << text.leftJustified(m_width) << Qt::flush;
    // The width only grows, e.g. after "10/12 Kapalıçarşı" a shorter "11/12 TCMB" is padded with
    // blanks to the longer length, so no old characters remain.
    m_width = qMax(m_width, text.size());
}

void Progress::clear()
{
    if (!m_shown)
        return;
    // Blanks the line and returns to its start so the next message begins clean; m_shown turns
    // false so that later show calls and the destructor's clear do nothing.
    m_err << (m_escapes ? QStringLiteral("\r\x1b[K") : u'\r' + QString(m_width, u' ') + u'\r') << Qt::flush;
    m_shown = false;
}

// e.what() is decoded as local 8-bit text and the message ends the line.
void storeError(QTextStream &err, const std::exception &e)
{
    err << QStringLiteral("Kur deposu kullanılamıyor: ") << QString::fromLocal8Bit(e.what()) << '\n';
}

} // namespace Cli::Common
