#include "platform/widgets/ViewSortProxy.h"

#include "platform/widgets/CellText.h"
#include "platform/widgets/DataSetModel.h"

namespace plat {

ViewSortProxy::ViewSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ViewSortProxy::setDataSetModel(DataSetModel *model)
{
    m_model = model;
    setSourceModel(model);
    // fields are found again whenever the table is replaced
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_sortFieldIndex = -1; });
    // The proxy re-sorts on its own reset before this runs, while the field is still unknown, so
    // the order by the field is taken up again here.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_sortField.isEmpty())
            applySort();
    });
    applySort();
}

void ViewSortProxy::setSortField(const QString &fieldName, Qt::SortOrder order)
{
    m_sortField = fieldName;
    m_order = order;
    applySort();
}

void ViewSortProxy::applySort()
{
    if (!m_model)
        return;
    m_sortFieldIndex = m_sortField.isEmpty() ? -1 : m_model->fieldIndexByName(m_sortField);
    if (ordersOrFilters())
        m_model->tellRowChangesAtOnce();
    if (m_sortField.isEmpty() || m_model->columnCount() == 0) {
        sort(-1);
        return;
    }
    // The order comes from the field, whatever the column; column 0 stands in for it so that
    // changes of any row re-sort that row.
    invalidate();
    sort(0, m_order);
}

bool ViewSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (m_sortFieldIndex < 0)
        return left.row() < right.row();
    const int c = CompareValues(m_model->fieldValue(left.row(), m_sortFieldIndex),
                                m_model->fieldValue(right.row(), m_sortFieldIndex));
    if (c != 0)
        return c < 0;
    // equal keys keep the dataset's order, in both directions
    return m_order == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

void ViewSortProxy::setColumnFilter(int column, const QString &text)
{
    m_filters.insert(column, text);
    if (m_model)
        m_model->tellRowChangesAtOnce();
    invalidateRowsFilter();
}

void ViewSortProxy::clearColumnFilter(int column)
{
    if (m_filters.remove(column))
        invalidateRowsFilter();
}

void ViewSortProxy::clearColumnFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    invalidateRowsFilter();
}

void ViewSortProxy::setPrefixFilter(int column, const QString &prefix)
{
    if (m_prefixColumn == column && m_prefix == prefix)
        return;
    m_prefixColumn = column;
    m_prefix = prefix;
    if (m_model && ordersOrFilters())
        m_model->tellRowChangesAtOnce();
    invalidateRowsFilter();
}

bool ViewSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_prefix.isEmpty() && m_prefixColumn >= 0 && m_prefixColumn < m_model->columnCount() &&
        !m_model->displayText(sourceRow, m_prefixColumn).startsWith(m_prefix, Qt::CaseInsensitive))
        return false;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() >= m_model->columnCount())
            continue;
        if (m_model->displayText(sourceRow, it.key()) != it.value())
            return false;
    }
    return true;
}

} // namespace plat
