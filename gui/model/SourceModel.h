#pragma once
#include "core/update/Trend.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <array>

// What one source's sheet shows, whether its sheet is built or not: the figures
// as the page gave them with their trends, the stamp, the last failure, the
// calculator's choices and results. The update, the restore and the calculator
// write here; a built sheet shows it through its view, which binds to it once.
class SourceModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int Rows = 11;           // the sheet's grid, EURO first
    static constexpr int CalcCurrencies = 12; // the calculator's results, lira first

    struct Row
    {
        QString buy;  // as shown: "51.614  TL"
        QString sell;
        Trend trend = Trend::None;
    };
    using Grid = std::array<Row, Rows>;
    using Results = std::array<QString, CalcCurrencies>;

    explicit SourceModel(int source, QObject *parent = nullptr);
    int source() const { return m_source; }

    const Grid &rows() const { return m_rows; }
    void setRows(const Grid &rows);

    const QString &stamp() const { return m_stamp; }
    void setStamp(const QString &stamp);
    // The last update's failure, empty after a good one.
    const QString &failure() const { return m_failure; }
    void setFailure(const QString &failure);
    // A run of this source is under way.
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The central bank's bulletin to ask for.
    QDate bulletinDate() const { return m_bulletinDate; }
    void setBulletinDate(QDate date);

    // The calculator of a currency source.
    const QString &amount() const { return m_amount; }
    void setAmount(const QString &amount);
    int base() const { return m_base; }         // currency item; -1 nothing chosen
    void setBase(int base);
    int decimals() const { return m_decimals; } // decimals item; -1 nothing chosen
    void setDecimals(int decimals);
    // Empty until the first calculation.
    const Results &results() const { return m_results; }
    bool calculated() const { return m_calculated; }
    void setResults(const Results &results);
    // The user asked for the results of the choices made (a button, Enter, an item).
    void askCalculation() { emit calculationAsked(); }
    // The user asked for an update of this source.
    void askUpdate() { emit updateAsked(); }

signals:
    void rowsChanged();
    void stampChanged();
    void failureChanged();
    void busyChanged(bool busy);
    void bulletinDateChanged();
    void choicesChanged();
    void resultsChanged();
    void calculationAsked();
    void updateAsked();

private:
    int m_source;
    Grid m_rows;
    QString m_stamp;
    QString m_failure;
    bool m_busy = false;
    QDate m_bulletinDate;
    QString m_amount = QStringLiteral("1");
    int m_base = -1;
    int m_decimals = -1;
    Results m_results;
    bool m_calculated = false;
};

// The thirteen sources' models (page order, gold last), owned by the window.
class SourceModels final : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 13;
    explicit SourceModels(QObject *parent = nullptr);
    SourceModel &at(int source) const { return *m_models[std::size_t(source)]; }

signals:
    // A run has written its figures to the store (on the window's thread).
    void ratesStored(int source);

private:
    std::array<SourceModel *, Count> m_models{};
};
