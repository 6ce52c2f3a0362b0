#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

namespace plat {

class DataSetModel;

// The view's own order and filter over a DataSetModel: a permutation of the dataset's rows,
// never a copy of the data. The dataset's order stays as it is.
class ViewSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ViewSortProxy(QObject *parent = nullptr);

    void setDataSetModel(DataSetModel *model);
    DataSetModel *dataSetModel() const { return m_model; }

    // Order by a field of the dataset (need not be a column); empty for the dataset's order.
    void setSortField(const QString &fieldName, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortFieldOrder() const { return m_order; }

    // Shows only rows whose cell in `column` reads `text`; clearColumnFilter shows all again.
    void setColumnFilter(int column, const QString &text);
    void clearColumnFilter(int column);
    void clearColumnFilters();
    bool hasColumnFilter(int column) const { return m_filters.contains(column); }
    QString columnFilter(int column) const { return m_filters.value(column); }
    // Shows only rows whose cell in `column` begins with `prefix`, without regard to case (a
    // lookup box's incremental filtering); an empty prefix shows all.
    void setPrefixFilter(int column, const QString &prefix);
    QString prefixFilter() const { return m_prefix; }
    // Whether the rows' values decide which rows show and in what order.
    bool ordersOrFilters() const
    {
        return !m_sortField.isEmpty() || !m_filters.isEmpty() || !m_prefix.isEmpty();
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void applySort();

    DataSetModel *m_model = nullptr;
    QString m_sortField;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    int m_sortFieldIndex = -1;
    QHash<int, QString> m_filters;
    int m_prefixColumn = -1;
    QString m_prefix;
};

} // namespace plat
