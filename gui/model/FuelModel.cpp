/*
 * Holds the fuel sheet's state and emits a signal per field when it is set. City and busy emit
 * only on a real change, while rows and description emit on every set.
 */
#include "gui/model/FuelModel.h"

#include "core/fuel/Cities.h"

FuelModel::FuelModel(int city, QObject *parent)
    : QObject(parent)
    , m_city(city)
{
}

QString FuelModel::cityText() const
{
    // An index outside the city list, such as -1, yields an empty string.
    if (m_city < 0 || std::size_t(m_city) >= Cities().size())
        return {};
    return Cities()[std::size_t(m_city)].text.toString();
}

void FuelModel::setCity(int city)
{
    if (m_city == city)
        return;
    m_city = city;
    emit cityChanged();
}

void FuelModel::setRows(const QList<FuelRow> &rows)
{
    m_rows = rows;
    emit rowsChanged();
}

void FuelModel::setDescription(const QString &description)
{
    m_description = description;
    emit descriptionChanged();
}

void FuelModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}
