#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace plat {

// Table model over a dataset with declared columns. Rows are the rows the dataset shows, read
// on demand (nothing is copied); the model follows the dataset's notifications one by one: a
// reset only when the whole table changed, one row inserted or removed at a time, dataChanged
// for the changed row, nothing while the dataset's controls are disabled.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the field's value as a QVariant holding plat::Variant
    };

    explicit DataSetModel(QObject *parent = nullptr);
    DataSetModel(ClientDataSet *dataSet, const QList<GridColumn> &columns,
                 QObject *parent = nullptr);

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const { return m_dataSet; }
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    void setColumn(int column, const GridColumn &definition);

    // Index of the column's field in the dataset, -1 when the dataset has no such field.
    int fieldIndex(int column) const;
    Field *field(int column) const;
    // Index of a field by name without regard to case, -1 when none.
    int fieldIndexByName(const QString &name) const;

    // Values of a shown row, read without moving the current record.
    Variant value(int row, int column) const;
    Variant fieldValue(int row, int fieldIndex) const;
    // The cell's text as the grid shows it (display format applied, check boxes empty).
    QString displayText(int row, int column) const;
    static bool isChecked(const Variant &value, ColumnEditor editor);

    // Writes a cell: moves to the row, edits, sets the value and posts. Check-box columns take a
    // bool. A failure cancels the edit and is reported through editFailed.
    bool writeCell(int row, int column, const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset's current record moved to this shown row (0-based, -1 for none).
    void currentRowChanged(int row);
    // Writing a cell failed; the message is for the user (the view shows it, not the model).
    void editFailed(const QString &message);

private:
    void connectDataSet();
    void resolveFields();
    int countRows() const;
    void onDataReset();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onCurrentChanged(int row);
    void onStateChanged();

    QPointer<ClientDataSet> m_dataSet;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    int m_rows = 0;
    int m_indicatorRow = -1;
};

} // namespace plat

Q_DECLARE_METATYPE(plat::Variant)
