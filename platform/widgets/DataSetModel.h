#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace plat {

// Table model over a dataset with declared columns. Rows are the rows the dataset shows, read
// on demand (nothing is copied), plus the new row while one is being inserted or appended; the
// row being edited or inserted shows its unposted values. The model follows the dataset's
// notifications: a reset only when the whole table changed, one row inserted or removed at a
// time, dataChanged for the changed row or cell (told together when the view catches up, while
// notices are held), nothing while the dataset's controls are disabled. Rows of the model are
// "rows"; the dataset's own 0-based positions are "records".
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
    // While a view catches up with the current record at its own pace, the row indicator's
    // changes wait for it: the indicator then moves in the same paint as the highlight.
    // Meanwhile the indicator shows on shownRow, the row the view highlights. With rowChanges
    // the changes of rows wait too, so that an action working through thousands of rows has them
    // told once per catching up, not once per row (for a view whose order and filter do not
    // depend on the values); so does a table replaced, as a detail table is at every move of its
    // master, told as one reset then. Rows inserted or removed are told at once, after what was
    // gathered so far.
    void holdNotices(int shownRow, bool rowChanges);
    void releaseNotices();
    // Tells a replaced table now, the other notices still held: the view can then find its row.
    void tellHeldReset();
    // The rows' values have come to decide a view's order or filter: the row changes held so far
    // are told, and the next ones at once.
    void tellRowChangesAtOnce();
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

    // The record of a row, -1 for the new row not yet posted (or no row).
    int recordOfRow(int row) const;
    // The row of a record, -1 when none.
    int rowOfRecord(int record) const;
    // The row of the record being inserted, -1 when none is.
    int pendingRow() const { return m_pending; }

    // Values of a shown row, read without moving the current record.
    Variant value(int row, int column) const;
    Variant fieldValue(int row, int fieldIndex) const;
    // Every row's value of a column in row order, as value() reads them, for summaries over all
    // rows: what value() looks up per row is looked up once.
    void forEachValue(int column, const std::function<void(const Variant &)> &take) const;
    // The cell's text as the grid shows it (display format applied, check boxes empty).
    QString displayText(int row, int column) const;
    static bool isChecked(const Variant &value, ColumnEditor editor);

    // Writes a cell: moves to the row, edits and sets the value; the row stays in edit (or
    // insert) mode until it is posted or left. Check-box columns take a bool and post at once. A
    // failure is reported through editFailed; a failed check box cancels its edit.
    bool writeCell(int row, int column, const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset's current record moved to this shown row (0-based, -1 for none); not told
    // while notices are held, the view then being to catch up with the record anyway.
    void currentRowChanged(int row);
    // A record being inserted or appended shows from now on this row.
    void newRowShown(int row);
    // Writing a cell failed; the message is for the user (the view shows it, not the model).
    void editFailed(const QString &message);

private:
    void connectDataSet();
    void resolveFields();
    // Whether the dataset still has the fields it had when the columns' fields were looked up.
    bool fieldsStillResolved() const;
    int countRows() const;
    void onDataReset();
    void resetToDataSet();
    void onRowInserted(int row);
    void addRowOf(int record);
    void onRowRemoved(int row);
    void dropRowOf(int record);
    void onRowChanged(int row);
    void onCurrentChanged(int row);
    void onStateChanged(DataSetState state);
    void onFieldChanged(int fieldIndex);
    int editedRow() const;
    int pendingPosition() const;
    void setIndicatorRow(int row);
    void indicateCurrentRecord();
    // The notices of single rows (changed, current, field set) are taken again; true when they
    // had been left aside.
    bool resumeRowNotices();
    void connectRowNotices();
    void stopRowNotices();
    // While a reset is held, of the state changes only an insert's start is heard.
    void stopStateNotices();
    bool resumeStateNotices();
    void onInsertStarted();
    // The row indicator is header data; a walk over thousands of records would make the views lay
    // their row headers out at every step, so its changes are told together once events run.
    void indicatorChanged(int row);
    void tellIndicatorChanged();
    void removePendingRow();
    void emitRowChanged(int row);
    // Tells the changed rows gathered while notices were held.
    void tellHeldRowChanges();

    QPointer<ClientDataSet> m_dataSet;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    QStringList m_resolvedNames; // the dataset's fields when m_fieldIndexes were looked up
    int m_rows = 0;              // records the dataset shows
    int m_pending = -1;          // row of the record being inserted
    int m_editRow = -1;          // row of the record in edit mode
    int m_indicatorRow = -1;
    int m_indicatorFirst = -1; // rows whose indicator changed and is not told yet
    int m_indicatorLast = -1;
    bool m_indicatorNoticePending = false;
    bool m_noticesHeld = false;
    bool m_rowChangesHeld = false;
    int m_heldFirst = -1; // rows changed while notices are held
    int m_heldLast = -1;
    int m_heldIndicatorRow = -1;  // where the indicator shows while notices are held
    bool m_resetHeld = false;     // the table was replaced while row changes were held
    bool m_rowNoticesOff = false; // the single rows' notices are left aside while held
    QList<QMetaObject::Connection> m_rowNotices;
    bool m_stateNoticesOff = false; // only insertStarted is heard, while a reset is held
    QMetaObject::Connection m_stateNotice;
    QMetaObject::Connection m_insertNotice;
};

} // namespace plat

Q_DECLARE_METATYPE(plat::Variant)
