/*
 * Runs one row of the bank table: every currency's page is downloaded twice, one copy for buying
 * and one for selling, and both figures are cut where the currency's name stands in the sell copy.
 * Yen figures are turned into per-unit figures when the row's divisor is not 1, and each buy
 * figure is compared with the stored one to pick a trend image for both edits of that currency.
 * The new figures and a date and time stamp are written to the RateStore only after all
 * comparisons, and the edits are filled last, before the decimal settings and the recalculation of
 * the calculator tab.
 */
#include "store/DecimalSeparator.h"
#include "store/RateStore.h"
#include "update/PageText.h"
#include "update/ReaderSink.h"
#include "update/ReaderSteps.h"
#include "update/ReaderTables.h"
#include "update/Readers.h"
#include "update/StopFlag.h"

#include <stdexcept>

using namespace ReaderSteps;

namespace {

QString EditName(int number)
{
    return QStringLiteral("bsSkinEdit") + QString::number(number);
}

} // namespace

void RunBankPageReader(int row, RunContext &context)
{
    // A row outside BankReaderRows throws instead of indexing past the table.
    if (row < 0 || row >= int(BankReaderRows.size()))
        throw std::out_of_range("bank reader row");
    const BankReaderRow &reader = BankReaderRows[std::size_t(row)];
    ReaderSink &sink = *context.sink;
    constexpr std::size_t count = BankCurrencies.size();

    sink.setLabelText(reader.label.toString(), StampText(QDate::currentDate(), QTime::currentTime()));

    // Every figure is a download of its own, buy copy then sell copy.
    std::array<QByteArray, count> buyCopies;
    std::array<QByteArray, count> sellCopies;
    for (std::size_t i = 0; i < count; ++i) {
        const QString path = reader.pathFor(BankCurrencies[i].key).toString();
        buyCopies[i] = Download(context, path);
        sellCopies[i] = Download(context, path);
    }
    // A stop during the downloads leaves the store and the edits untouched; only the stamp label
    // has changed.
    if (StopFlag.load())
        return;

    // If the first currency's name is missing from its sell copy, the page is taken as holding no
    // rates, and nothing is cut or stored.
    if (PageText::FindFirst(sellCopies[0], BankCurrencies[0].name) == 0) {
        sink.showMessage(QStringLiteral("Kur bilgisi yok"));
        return;
    }

    // Both copies of a currency are cut where the name stands in the sell copy.
    std::array<QByteArray, count> buyValues;
    std::array<QByteArray, count> sellValues;
    for (std::size_t i = 0; i < count; ++i) {
        const BankCurrency &currency = BankCurrencies[i];
        Figures cut = CutFigures(buyCopies[i], sellCopies[i], currency.name, currency.buyPosition,
                                 currency.sellPosition, BankValueWidth);
        buyValues[i] = std::move(cut.buy);
        sellValues[i] = std::move(cut.sell);
    }

    if (reader.jpyDivisor != 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (BankCurrencies[i].key == u"JPY") {
                buyValues[i] = PerUnit(buyValues[i], reader.jpyDivisor);
                sellValues[i] = PerUnit(sellValues[i], reader.jpyDivisor);
            }
        }
    }

    RateStore store(context.storePath);
    const QString buySection = reader.source().buySection();
    const QString sellSection = reader.source().sellSection();

    // All comparisons before the first write, so each is with the previous run.
    for (const int i : BankTrendOrder) {
        const BankCurrency &currency = BankCurrencies[std::size_t(i)];
        // A missing stored figure reads as 0, and the buy figure alone decides the image shown on
        // both edits.
        const long double fresh = WideFigure(buyValues[std::size_t(i)]);
        const long double stored = store.ReadLongDouble(buySection, currency.key, 0);
        const int image = TrendImageIndex(fresh, stored);
        sink.setEditImage(EditName(reader.editBase + currency.buyEditOffset), image);
        sink.setEditImage(EditName(reader.editBase + currency.sellEditOffset), image);
    }

    for (const int i : BankTrendOrder) {
        const QStringView key = BankCurrencies[std::size_t(i)].key;
        store.WriteString(buySection, key, Text(buyValues[std::size_t(i)]));
        store.WriteString(sellSection, key, Text(sellValues[std::size_t(i)]));
    }
    store.WriteDate(reader.source().stamp, u"Tarih", QDate::currentDate());
    store.WriteTime(reader.source().stamp, u"Saat", QTime::currentTime());

    // Edits are filled in BankRowOrder, which can differ from the BankTrendOrder used for
    // comparing and storing.
    for (const int i : BankRowOrder) {
        const BankCurrency &currency = BankCurrencies[std::size_t(i)];
        sink.setEditText(EditName(reader.editBase + currency.buyEditOffset), Text(buyValues[std::size_t(i)]) + QStringLiteral("  TL"));
        sink.setEditText(EditName(reader.editBase + currency.sellEditOffset), Text(sellValues[std::size_t(i)]) + QStringLiteral("  TL"));
    }

    // The separator is set and the decimals group is chosen before the calculator tab recalculates
    // from the new edits.
    SetDecimalSeparator(u'.');
    sink.setRadioItem(reader.decimalsGroup.toString(), 3);
    sink.recalculate(reader.calcTab);
}
