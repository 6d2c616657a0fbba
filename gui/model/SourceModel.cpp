/*
 * Holds one source's sheet state, with a setter per field that stores the value and emits that
 * field's signal. Busy, bulletin date and amount skip the signal when unchanged; the others always
 * emit. Amount, base and decimals all report through choicesChanged.
 */
#include "gui/model/SourceModel.h"

SourceModel::SourceModel(int source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
}

void SourceModel::setRows(const Grid &rows)
{
    m_rows = rows;
    emit rowsChanged();
}

void SourceModel::setStamp(const QString &stamp)
{
    m_stamp = stamp;
    emit stampChanged();
}

void SourceModel::setFailure(const QString &failure)
{
    m_failure = failure;
    emit failureChanged();
}

void SourceModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void SourceModel::setBulletinDate(QDate date)
{
    if (m_bulletinDate == date)
        return;
    m_bulletinDate = date;
    emit bulletinDateChanged();
}

void SourceModel::setAmount(const QString &amount)
{
    if (m_amount == amount)
        return;
    m_amount = amount;
    emit choicesChanged();
}

// Said even when it stays: a view that was told otherwise shows it again.
void SourceModel::setBase(int base)
{
    m_base = base;
    emit choicesChanged();
}

void SourceModel::setDecimals(int decimals)
{
    m_decimals = decimals;
    emit choicesChanged();
}

void SourceModel::setResults(const Results &results)
{
    m_results = results;
    // Set on every call, even when every result string is empty, so calculated() tells a done
    // calculation from none at all.
    m_calculated = true;
    emit resultsChanged();
}

SourceModels::SourceModels(QObject *parent)
    : QObject(parent)
{
    // Each model is parented to this object and is deleted with it.
    for (int source = 0; source < Count; ++source)
        m_models[std::size_t(source)] = new SourceModel(source, this);
}
