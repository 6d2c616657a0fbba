#pragma once
#include "core/fuel/FuelFeed.h"

#include <QList>
#include <QObject>
#include <QString>

// What the fuel sheet shows: the chosen city, its price rows and what the list
// says it holds. The fuel binding writes here; the sheet's view shows it.
class FuelModel final : public QObject
{
    Q_OBJECT
public:
    explicit FuelModel(int city, QObject *parent = nullptr);

    int city() const { return m_city; }
    // The city entry as the list of cities shows it.
    QString cityText() const;
    void setCity(int city);
    const QList<FuelRow> &rows() const { return m_rows; }
    void setRows(const QList<FuelRow> &rows);
    // The list's description: whose prices it holds, or what to do to get them.
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The user asked for the chosen city's prices.
    void askUpdate() { emit updateAsked(); }

signals:
    void cityChanged();
    void rowsChanged();
    void descriptionChanged();
    void busyChanged(bool busy);
    void updateAsked();

private:
    int m_city;
    QList<FuelRow> m_rows;
    QString m_description;
    bool m_busy = false;
};
