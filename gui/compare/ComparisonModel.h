#pragma once
#include "core/compare/Comparison.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSortFilterProxyModel>

// The comparison of one currency as a table: one row per currency source, in
// source order; the proxy below sorts it.
class ComparisonModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        SourceColumn,
        BuyColumn,
        SellColumn,
        SpreadColumn,
        BuyFromCentralColumn,
        SellFromCentralColumn,
        CostColumn,
        OverBestColumn,
        StampColumn,
        MarksColumn,
        ColumnCount
    };
    // The value a column sorts by: a number, a time or a text; none where the cell is empty.
    static constexpr int SortRole = Qt::UserRole;
    // The cell as copied: numbers with a decimal comma and no digit groups.
    static constexpr int CopyRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setResult(const Compare::Result &result, QDate today);
    const Compare::Result &result() const { return m_result; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What the last column says of a row: reference, best, old, never updated.
    QString marks(const Compare::Row &row) const;

private:
    QString display(const Compare::Row &row, int column) const;
    QVariant sortValue(const Compare::Row &row, int column) const;
    QString copyText(const Compare::Row &row, int column) const;
    bool isBestCell(const Compare::Row &row, int column) const;

    Compare::Result m_result;
    QDate m_today;
};

// Sorts by the model's SortRole; empty cells stay below the others in either order.
class ComparisonSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
