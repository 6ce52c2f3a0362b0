/*
 * Presents a dataset's records as table rows and turns the dataset's signals into model notices. A
 * signal arrives at one of the on... handlers, which updates the row bookkeeping and then emits
 * the matching reset, insert, remove or dataChanged; values are read from the dataset when asked
 * for. The row count, the position of the unposted row and the indicator row are shared by nearly
 * all of this and have to change together, inside the begin and end calls. While a view holds
 * notices, changed rows, a replaced table and indicator moves are gathered and told on release.
 */
#include "platform/widgets/DataSetModel.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/CellText.h"

#include <QLocale>
#include <algorithm>
#include <utility>

namespace plat {
namespace {

bool isCheckBox(ColumnEditor editor)
{
    return editor == ColumnEditor::CheckBoxTF || editor == ColumnEditor::CheckBox10;
}

} // namespace

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::DataSetModel(ClientDataSet *dataSet, const QList<GridColumn> &columns,
                           QObject *parent)
    : QAbstractTableModel(parent)
{
    m_columns = columns;
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(ClientDataSet *dataSet)
{
    m_resetHeld = false;
    m_heldFirst = m_heldLast = -1;
    beginResetModel();
    // This also drops the destroyed handler, which was connected with this model as its context.
    // Left in place, it would empty the model when the former dataset is deleted.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    connectDataSet();
    resolveFields();
    m_rows = countRows();
    m_pending = pendingPosition();
    m_editRow = -1;
    m_indicatorRow =
        m_pending >= 0 ? m_pending : rowOfRecord(m_dataSet ? m_dataSet->RecNo() - 1 : -1);
    endResetModel();
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    m_resetHeld = false;
    resumeStateNotices();
    m_heldFirst = m_heldLast = -1;
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

// The column has to exist already, as the index is not checked. The number of columns stays the
// same, so a header and a data notice are enough and no reset is needed.
void DataSetModel::setColumn(int column, const GridColumn &definition)
{
    m_columns[column] = definition;
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void DataSetModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    connect(m_dataSet, &ClientDataSet::dataReset, this, &DataSetModel::onDataReset);
    connect(m_dataSet, &ClientDataSet::rowInserted, this, &DataSetModel::onRowInserted);
    connect(m_dataSet, &ClientDataSet::rowRemoved, this, &DataSetModel::onRowRemoved);
    // Setting the flag first makes resumeStateNotices do the connecting, as it returns early when
    // the notices count as on.
    m_stateNoticesOff = true;
    resumeStateNotices();
    connectRowNotices();
    // By the time destroyed is emitted the QPointer is already null and the ClientDataSet part is
    // gone, so the handler works on the model's own members alone. Setting the field indexes to -1
    // makes field() return null instead of reaching through the null pointer.
    connect(m_dataSet, &QObject::destroyed, this, [this] {
        m_resetHeld = false;
        m_heldFirst = m_heldLast = -1;
        beginResetModel();
        m_rows = 0;
        m_pending = m_editRow = m_indicatorRow = -1;
        m_fieldIndexes.fill(-1);
        endResetModel();
    });
}

void DataSetModel::connectRowNotices()
{
    m_rowNoticesOff = false;
    m_rowNotices = {
        connect(m_dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::onRowChanged),
        connect(m_dataSet, &ClientDataSet::currentChanged, this, &DataSetModel::onCurrentChanged),
        connect(m_dataSet, &ClientDataSet::fieldChanged, this, &DataSetModel::onFieldChanged),
    };
}

// Returns true only when the notices had been off. The moves of the current record were not heard
// meanwhile, so callers then place the indicator again with indicateCurrentRecord.
bool DataSetModel::resumeRowNotices()
{
    if (!m_rowNoticesOff || !m_dataSet)
        return false;
    connectRowNotices();
    // Rows change only by an edit or insert, whose start and end were seen: what was missed is
    // the fields set in an edit still open.
    if (m_editRow >= 0)
        emitRowChanged(m_editRow);
    return true;
}

void DataSetModel::stopRowNotices()
{
    if (m_rowNoticesOff || !m_dataSet)
        return;
    m_rowNoticesOff = true;
    for (const QMetaObject::Connection &notice : std::as_const(m_rowNotices))
        disconnect(notice);
}

// Swaps the stateChanged connection for one to insertStarted; resumeStateNotices swaps them back.
// m_stateNoticesOff tells which of the two is connected, and makes a repeated call do nothing.
void DataSetModel::stopStateNotices()
{
    if (m_stateNoticesOff || !m_dataSet)
        return;
    m_stateNoticesOff = true;
    disconnect(m_stateNotice);
    m_insertNotice =
        connect(m_dataSet, &ClientDataSet::insertStarted, this, &DataSetModel::onInsertStarted);
}

bool DataSetModel::resumeStateNotices()
{
    if (!m_stateNoticesOff || !m_dataSet)
        return false;
    m_stateNoticesOff = false;
    disconnect(m_insertNotice);
    m_stateNotice =
        connect(m_dataSet, &ClientDataSet::stateChanged, this, &DataSetModel::onStateChanged);
    return true;
}

// resetToDataSet has set m_pending from the dataset's state by the time it returns, so no row
// insertion is announced here. The two signals are those onStateChanged emits when it adds the new
// row itself.
void DataSetModel::onInsertStarted()
{
    // Heard only while a reset is held: the reset is told now, and it shows the new row already.
    resetToDataSet();
    if (m_pending < 0)
        return;
    setIndicatorRow(m_pending);
    emit currentRowChanged(m_pending);
    emit newRowShown(m_pending);
}

void DataSetModel::indicateCurrentRecord()
{
    if (m_dataSet)
        setIndicatorRow(m_pending >= 0 ? m_pending : rowOfRecord(m_dataSet->RecNo() - 1));
}

// Names are compared position by position, because m_fieldIndexes stores positions: the same
// fields in another order have to be looked up again.
bool DataSetModel::fieldsStillResolved() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_fieldIndexes.size() != m_columns.size())
        return false;
    const int count = m_dataSet->FieldCount();
    if (count != m_resolvedNames.size())
        return false;
    for (int f = 0; f < count; ++f) {
        if (m_dataSet->Fields(f)->FieldName() != m_resolvedNames.at(f))
            return false;
    }
    return true;
}

void DataSetModel::resolveFields()
{
    m_fieldIndexes.clear();
    m_resolvedNames.clear();
    if (m_dataSet && m_dataSet->Active()) {
        for (int f = 0; f < m_dataSet->FieldCount(); ++f)
            m_resolvedNames << m_dataSet->Fields(f)->FieldName();
    }
    // One entry is added per column, -1 where the dataset has no such field, so that
    // m_fieldIndexes can be indexed by column number.
    for (const GridColumn &c : std::as_const(m_columns))
        m_fieldIndexes << fieldIndexByName(c.field);
}

int DataSetModel::fieldIndexByName(const QString &name) const
{
    if (!m_dataSet || !m_dataSet->Active() || name.isEmpty())
        return -1;
    const Field *f = m_dataSet->FindField(name);
    return f ? f->Index() : -1;
}

int DataSetModel::countRows() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int DataSetModel::pendingPosition() const
{
    // An appended record goes after the others, an inserted one before the current record.
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->State() != DataSetState::Insert)
        return -1;
    // RecNo counts from 1. The result runs from 0 to m_rows, the latter being the place after the
    // last record, and an empty table gives 0. m_rows must therefore be up to date before this is
    // called.
    return std::clamp(m_dataSet->RecNo() - 1, 0, m_rows);
}

int DataSetModel::recordOfRow(int row) const
{
    if (row < 0 || row >= rowCount() || row == m_pending)
        return -1;
    // Rows below the new one are shifted by one. With m_pending at 2, row 1 is record 1, row 2 has
    // no record and row 3 is record 2; rowOfRecord does the reverse and takes record 2 to row 3.
    return m_pending >= 0 && row > m_pending ? row - 1 : row;
}

int DataSetModel::rowOfRecord(int record) const
{
    if (record < 0 || record >= m_rows)
        return -1;
    return m_pending >= 0 && record >= m_pending ? record + 1 : record;
}

// Goes by the dataset's state, not by m_editRow. During an insert it gives -1 until the model has
// taken the new row in, as m_pending is not set before that.
int DataSetModel::editedRow() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return -1;
    switch (m_dataSet->State()) {
    case DataSetState::Insert:
        return m_pending;
    case DataSetState::Edit:
        return rowOfRecord(m_dataSet->RecNo() - 1);
    default:
        return -1;
    }
}

int DataSetModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_fieldIndexes.size() ? m_fieldIndexes.at(column) : -1;
}

Field *DataSetModel::field(int column) const
{
    const int f = fieldIndex(column);
    return f >= 0 ? m_dataSet->Fields(f) : nullptr;
}

Variant DataSetModel::fieldValue(int row, int fieldIndex) const
{
    if (!m_dataSet || fieldIndex < 0 || row < 0 || !m_dataSet->Active())
        return {};
    try {
        // the record being edited or inserted shows what it holds now, before it is posted
        if (row == editedRow() && !m_dataSet->ControlsDisabled())
            return m_dataSet->Fields(fieldIndex)->Value();
        // While the dataset's controls are disabled the table may hold fewer rows than the view
        // was told about: those rows read as empty until the reset that follows.
        const int record = recordOfRow(row);
        if (record < 0 || record >= m_dataSet->RecordCount())
            return {};
        return m_dataSet->ValueAt(record, fieldIndex);
    } catch (const Exception &) {
        return {}; // a paint must never throw; the row simply shows empty
    }
}

// Calls take once for each row, with an empty Variant where nothing can be read, so the number of
// calls equals rowCount().
void DataSetModel::forEachValue(int column, const std::function<void(const Variant &)> &take) const
{
    const int rows = rowCount();
    const int f = fieldIndex(column);
    if (!m_dataSet || f < 0 || !m_dataSet->Active()) {
        for (int row = 0; row < rows; ++row)
            take(Variant());
        return;
    }
    // With the controls disabled no row counts as edited, as in fieldValue: an edited record then
    // gives its stored value, and the new row, having no record, reads as empty.
    const int edited = m_dataSet->ControlsDisabled() ? -1 : editedRow();
    const int stored = m_dataSet->RecordCount();
    for (int row = 0; row < rows; ++row) {
        if (row == edited) {
            take(fieldValue(row, f));
            continue;
        }
        const int record = recordOfRow(row);
        Variant v;
        if (record >= 0 && record < stored) {
            try {
                v = m_dataSet->ValueAt(record, f);
            } catch (const Exception &) {
                v = Variant(); // read as value() reads it: empty
            }
        }
        take(v);
    }
}

Variant DataSetModel::value(int row, int column) const
{
    return fieldValue(row, fieldIndex(column));
}

bool DataSetModel::isChecked(const Variant &value, ColumnEditor editor)
{
    if (value.isMissing())
        return false;
    // A number is checked when it is not zero, so 2 counts as checked; text has to be "1" once
    // trimmed. The T/F editor compares exactly, so "t" or "T " is not checked.
    if (editor == ColumnEditor::CheckBox10)
        return value.isNumeric() ? value.toDouble() != 0
                                 : value.toText().trimmed() == QLatin1String("1");
    return value.toText() == QLatin1String("T");
}

QString DataSetModel::displayText(int row, int column) const
{
    const GridColumn &c = m_columns.at(column);
    if (isCheckBox(c.editor))
        return {};
    const Field *f = field(column);
    if (!f)
        return {};
    // The column's own format takes precedence over the one set on the field.
    const QString format = c.displayFormat.isEmpty() ? f->DisplayFormat() : c.displayFormat;
    return CellText(fieldValue(row, f->Index()), f->DataType(), format);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows + (m_pending >= 0 ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GridColumn &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        const Field *f = field(index.column());
        if (!f)
            return QString();
        if (isCheckBox(c.editor))
            return isChecked(value(index.row(), index.column()), c.editor);
        return EditText(fieldValue(index.row(), f->Index()), f->DataType());
    }
    case Qt::CheckStateRole:
        if (!isCheckBox(c.editor))
            return {};
        return isChecked(value(index.row(), index.column()), c.editor) ? Qt::Checked
                                                                       : Qt::Unchecked;
    // The column's own alignment comes first, then centring for check boxes, then right for
    // numeric fields and left for the others, including columns without a field.
    case Qt::TextAlignmentRole: {
        if (c.alignment)
            return int(*c.alignment);
        if (isCheckBox(c.editor))
            return int(Qt::AlignCenter);
        const Field *f = field(index.column());
        const bool number = f && isNumericType(f->DataType());
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        if (c.editor == ColumnEditor::Memo) {
            const Field *f = field(index.column());
            return f ? CellText(value(index.row(), index.column()), f->DataType(), {}, false)
                     : QString();
        }
        return {};
    case RawValueRole:
        return QVariant::fromValue(value(index.row(), index.column()));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return {};
        // a paint comes after the notice: while notices are held, the indicator stays where the
        // view highlights
        const int indicatorRow = m_noticesHeld ? m_heldIndicatorRow : m_indicatorRow;
        if (section != indicatorRow || !m_dataSet)
            return QString();
        // The sign is read from the dataset at each call and not stored, so a change of state
        // needs a header notice even when the indicator stays on its row. onStateChanged sends
        // one.
        switch (m_dataSet->State()) {
        case DataSetState::Edit:
            return QStringLiteral("I");
        case DataSetState::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("\u25B6");
        }
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        if (!c.caption.isEmpty())
            return c.caption;
        if (const Field *f = field(section))
            return f->DisplayLabel();
        return c.field;
    case Qt::TextAlignmentRole:
        return int(c.headerAlignment);
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const GridColumn &c = m_columns.at(index.column());
    const Field *f = field(index.column());
    // A column without a field, a read-only field and a nested dataset field all stay uneditable.
    // setData tests this flag too, but writeCell called directly does not.
    if (!c.readOnly && f && !f->ReadOnly() && f->DataType() != FieldType::DataSet)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridColumn &c = m_columns.at(index.column());
    if (role == Qt::CheckStateRole) {
        if (!isCheckBox(c.editor))
            return false;
        // A delegate sends Qt::Checked or Qt::Unchecked, and a plain bool is understood as well.
        // writeCell receives a bool either way.
        return writeCell(index.row(), index.column(),
                         value.toInt() == Qt::Checked || value.toBool());
    }
    if (role != Qt::EditRole)
        return false;
    return writeCell(index.row(), index.column(), value);
}

bool DataSetModel::writeCell(int row, int column, const QVariant &value)
{
    Field *f = field(column);
    if (!f || row < 0 || row >= rowCount())
        return false;
    const GridColumn &c = m_columns.at(column);
    const bool checkBox = isCheckBox(c.editor);
    try {
        // The row already being edited or inserted is written where it is. Another row must first
        // become the current record, and RecNo counts from 1, hence record + 1.
        if (row != editedRow()) {
            const int record = recordOfRow(row);
            if (record < 0)
                return false;
            if (m_dataSet->RecNo() != record + 1)
                m_dataSet->SetRecNo(record + 1);
        }
        // A row already in edit or insert mode keeps that mode, so the values of several cells
        // gather in it before one post.
        if (m_dataSet->State() == DataSetState::Browse)
            m_dataSet->Edit();
        if (c.editor == ColumnEditor::CheckBoxTF) {
            f->SetAsString(value.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
        } else if (c.editor == ColumnEditor::CheckBox10) {
            f->SetValue(Variant(std::int32_t(value.toBool() ? 1 : 0)));
        } else if (value.canConvert<Variant>() && value.userType() == qMetaTypeId<Variant>()) {
            // A value that already holds a plat::Variant, such as one read through RawValueRole,
            // is set without the detour through text and the locale's notation.
            f->SetValue(value.value<Variant>());
        } else {
            QString text = value.toString();
            if (isNumericType(f->DataType())) {
                // the user types in the locale's notation
                const QString point = QLocale().decimalPoint();
                // Group separators have to go before the decimal point is replaced. Where "."
                // groups and "," is the point, "1.234,5" becomes "1234,5" and then "1234.5"; the
                // other way round the new point would be removed too, leaving "12345".
                text.remove(QLocale().groupSeparator());
                text.replace(point, QLatin1String("."));
            }
            // an emptied cell holds no value
            if (text.isEmpty())
                f->Clear();
            else
                f->SetAsString(text);
        }
        // a check box is a click, not typing: it stores its row at once
        if (checkBox)
            m_dataSet->Post();
        return true;
    } catch (const Exception &e) {
        // a value that cannot be taken leaves the row as the user left it
        if (checkBox && (m_dataSet->State() == DataSetState::Edit ||
                         m_dataSet->State() == DataSetState::Insert)) {
            try {
                m_dataSet->Cancel();
            } catch (const Exception &) {
                // the original failure is the one worth reporting
            }
        }
        emit editFailed(e.Message());
        return false;
    }
}

void DataSetModel::onDataReset()
{
    // A detail table shows another master's rows at every move of its master: while the view
    // catches up at its own pace, only the last of those tables needs to be shown.
    m_heldFirst = m_heldLast = -1;
    if (m_rowChangesHeld) {
        // The mark lasts until resetToDataSet runs: on release, on tellHeldReset, when an insert
        // starts, or when a row comes or goes.
        m_resetHeld = true;
        // The reset shows every row as it is then: until it is told, the rows' edits, thousands
        // in an action, need not be heard one by one, only a new row's start.
        stopStateNotices();
        return;
    }
    resetToDataSet();
}

void DataSetModel::resetToDataSet()
{
    // the reset shows every row anew, and what changes after it is told again row by row
    m_resetHeld = false;
    resumeStateNotices();
    if (m_rowNoticesOff && m_dataSet)
        connectRowNotices();
    m_heldFirst = m_heldLast = -1;
    beginResetModel();
    // A detail table shows another master's rows at every move of its master: its fields stay.
    if (!fieldsStillResolved())
        resolveFields();
    // The order matters: pendingPosition clamps to m_rows, while editedRow and rowOfRecord need
    // both m_rows and m_pending.
    m_rows = countRows();
    m_pending = pendingPosition();
    // Picks up an edit that began while state changes were not heard, so that its end is still
    // told by onStateChanged.
    m_editRow = editedRow();
    m_indicatorRow =
        m_pending >= 0 ? m_pending : rowOfRecord(m_dataSet ? m_dataSet->RecNo() - 1 : -1);
    endResetModel();
}

void DataSetModel::removePendingRow()
{
    if (m_pending < 0)
        return;
    // Held changes are stored as row numbers, so they have to be told before the removal shifts
    // the rows below.
    tellHeldRowChanges();
    const int row = m_pending;
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = -1;
    if (m_indicatorRow == row)
        m_indicatorRow = -1;
    else if (m_indicatorRow > row)
        --m_indicatorRow;
    endRemoveRows();
}

void DataSetModel::onRowInserted(int record)
{
    // a row coming or going is told at once, and the rows' own notices are heard again with it
    const bool resumed = resumeRowNotices();
    addRowOf(record);
    if (resumed)
        indicateCurrentRecord();
}

// Takes a 0-based record. A position that does not fit the known rows means the model is out of
// step with the dataset, and a full reset brings them together again.
void DataSetModel::addRowOf(int record)
{
    // the table told at last holds this row already
    if (m_resetHeld || record < 0 || record > m_rows) {
        resetToDataSet();
        return;
    }
    if (m_pending >= 0 && m_dataSet->State() != DataSetState::Insert) {
        // the new row was posted: where it was shown, it simply stays
        if (record == m_pending) {
            // The count of rows stays the same, so no insertion is announced. With 5 records and
            // the new row at 2 there are 6 rows; posted as record 2, it leaves 6 records, no
            // pending row and still 6 rows.
            m_pending = -1;
            ++m_rows;
            emitRowChanged(record);
            return;
        }
        removePendingRow();
    }
    // Another record may arrive while the new row is still unposted. With m_pending at 2, record 3
    // goes to row 4, while record 1 goes to row 1 and pushes the pending row to 3.
    const int row = m_pending >= 0 && record >= m_pending ? record + 1 : record;
    tellHeldRowChanges();
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    if (m_pending >= row)
        ++m_pending;
    if (m_indicatorRow >= row)
        ++m_indicatorRow;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int record)
{
    const bool resumed = resumeRowNotices();
    dropRowOf(record);
    if (resumed)
        indicateCurrentRecord();
}

void DataSetModel::dropRowOf(int record)
{
    if (m_resetHeld || record < 0 || record >= m_rows) {
        resetToDataSet();
        return;
    }
    // The row is worked out before the counts change, as rowOfRecord depends on both m_rows and
    // m_pending. With m_pending at 2, record 3 is removed as row 4.
    const int row = rowOfRecord(record);
    tellHeldRowChanges();
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    if (m_pending > row)
        --m_pending;
    if (m_indicatorRow == row)
        m_indicatorRow = -1;
    else if (m_indicatorRow > row)
        --m_indicatorRow;
    endRemoveRows();
}

void DataSetModel::emitRowChanged(int row)
{
    if (row < 0 || row >= rowCount() || m_columns.isEmpty())
        return;
    if (m_rowChangesHeld) {
        // Held changes are kept as one span: rows 3 and 9 become 3 to 9, and the rows between are
        // told with them. This costs two integers however many rows change.
        m_heldFirst = m_heldFirst < 0 ? row : std::min(m_heldFirst, row);
        m_heldLast = std::max(m_heldLast, row);
        return;
    }
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// A held reset takes the place of the gathered span, since it makes the view read the whole table
// again.
void DataSetModel::tellHeldRowChanges()
{
    if (m_resetHeld) {
        resetToDataSet();
        return;
    }
    if (m_heldFirst < 0)
        return;
    const int first = m_heldFirst;
    const int last = std::min(m_heldLast, rowCount() - 1);
    // Cleared before the signal goes out, so a change made by a listener starts a new span instead
    // of being wiped.
    m_heldFirst = m_heldLast = -1;
    if (first <= last && !m_columns.isEmpty())
        emit dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

void DataSetModel::onRowChanged(int record)
{
    emitRowChanged(rowOfRecord(record));
}

// The index is the field's position in the dataset, not a column. Several columns may show the
// same field, so the loop goes on after a match; while row changes are held, the whole row is
// marked instead.
void DataSetModel::onFieldChanged(int fieldIndex)
{
    const int row = editedRow();
    if (row < 0)
        return;
    if (m_rowChangesHeld) {
        if (m_fieldIndexes.contains(fieldIndex))
            emitRowChanged(row);
        return;
    }
    for (int c = 0; c < m_fieldIndexes.size(); ++c) {
        if (m_fieldIndexes.at(c) == fieldIndex)
            emit dataChanged(index(row, c), index(row, c));
    }
}

void DataSetModel::indicatorChanged(int row)
{
    // The span covers the rows the indicator left and those it reached. A walk from row 0 to row
    // 5000 before events run ends in one queued notice for rows 0 to 5000.
    m_indicatorFirst = m_indicatorFirst < 0 ? row : std::min(m_indicatorFirst, row);
    m_indicatorLast = std::max(m_indicatorLast, row);
    if (m_indicatorNoticePending || m_noticesHeld)
        return;
    m_indicatorNoticePending = true;
    QMetaObject::invokeMethod(
        this, [this] { tellIndicatorChanged(); }, Qt::QueuedConnection);
}

void DataSetModel::tellIndicatorChanged()
{
    // Cleared even when notices are held: the span is kept, and releaseNotices tells it. If the
    // release came before this queued call, the span is already -1 to -1, so first is 0, last is
    // -1 and nothing is emitted.
    m_indicatorNoticePending = false;
    if (m_noticesHeld)
        return;
    // rows that went since are told by their removal
    const int first = std::max(0, m_indicatorFirst);
    const int last = std::min(m_indicatorLast, rowCount() - 1);
    m_indicatorFirst = m_indicatorLast = -1;
    if (first <= last)
        emit headerDataChanged(Qt::Vertical, first, last);
}

void DataSetModel::holdNotices(int shownRow, bool rowChanges)
{
    if (!rowChanges)
        tellRowChangesAtOnce();
    // The first call settles shownRow and whether row changes wait. A later call before
    // releaseNotices can end the holding of row changes but cannot begin it.
    if (m_noticesHeld)
        return;
    m_noticesHeld = true;
    m_rowChangesHeld = rowChanges;
    m_heldIndicatorRow = shownRow;
    // Rows changed one by one need not be heard one by one: the start and end of each edit still
    // are, and tell its row; the dataset spares the other notices until the view catches up.
    if (rowChanges)
        stopRowNotices();
}

void DataSetModel::tellRowChangesAtOnce()
{
    if (!m_rowChangesHeld)
        return;
    // The flag is cleared first, as emitRowChanged, which resumeRowNotices may call, would
    // otherwise go on gathering.
    m_rowChangesHeld = false;
    if (resumeRowNotices())
        indicateCurrentRecord();
    tellHeldRowChanges();
}

// m_rowChangesHeld stays set, so rows changed after this reset are gathered again until the
// release.
void DataSetModel::tellHeldReset()
{
    if (m_resetHeld)
        resetToDataSet();
}

void DataSetModel::releaseNotices()
{
    // Both flags go first, because the calls below hold back or gather while they are set. Rows
    // are told before the indicator, whose span is cut to the row count that a held reset may
    // change.
    m_noticesHeld = false;
    m_rowChangesHeld = false;
    if (resumeRowNotices())
        indicateCurrentRecord();
    tellHeldRowChanges();
    if (m_indicatorFirst >= 0)
        tellIndicatorChanged();
}

void DataSetModel::setIndicatorRow(int row)
{
    const int old = m_indicatorRow;
    // A row outside the table turns into -1, no indicator. Both the row left and the row reached
    // are then reported, so the old sign is repainted away.
    m_indicatorRow = row >= 0 && row < rowCount() ? row : -1;
    if (old != m_indicatorRow) {
        if (old >= 0 && old < rowCount())
            indicatorChanged(old);
        if (m_indicatorRow >= 0)
            indicatorChanged(m_indicatorRow);
    }
}

void DataSetModel::onCurrentChanged(int record)
{
    // While a new row is shown the indicator stays on it, whichever record the dataset names as
    // current.
    setIndicatorRow(m_pending >= 0 ? m_pending : rowOfRecord(record));
    // held notices mean the view is to catch up with the current record anyway
    if (!m_noticesHeld)
        emit currentRowChanged(m_indicatorRow);
}

void DataSetModel::onStateChanged(DataSetState state)
{
    // a row being inserted is a row of the table as it is now
    if ((state == DataSetState::Insert || m_pending >= 0) && resumeRowNotices())
        indicateCurrentRecord();
    // a cancelled edit shows the stored values again
    if (m_editRow >= 0 && state != DataSetState::Edit)
        emitRowChanged(std::exchange(m_editRow, -1));
    // Remembered because editedRow() no longer gives this row once the edit has ended, and the row
    // still has to be told then.
    if (state == DataSetState::Edit)
        m_editRow = editedRow();
    // A reset during the insert may have taken the new row in already; m_pending is then set and
    // the row is not added twice.
    if (state == DataSetState::Insert && m_pending < 0) {
        const int row = pendingPosition();
        if (row < 0)
            return;
        tellHeldRowChanges();
        beginInsertRows(QModelIndex(), row, row);
        // Set between the begin and end calls, since rowCount() grows by one through this member.
        // setIndicatorRow below relies on it too: an appended row would otherwise be out of range.
        m_pending = row;
        if (m_indicatorRow >= row)
            ++m_indicatorRow;
        endInsertRows();
        setIndicatorRow(row);
        emit currentRowChanged(row);
        emit newRowShown(row);
        return;
    }
    if (state != DataSetState::Insert && m_pending >= 0) {
        // cancelled, or posted where it is not shown
        removePendingRow();
        // The indicator returns to the dataset's current record, looked up after the removal so
        // that the row number no longer counts the new row.
        setIndicatorRow(rowOfRecord(m_dataSet->RecNo() - 1));
        emit currentRowChanged(m_indicatorRow);
        return;
    }
    if (m_indicatorRow >= 0 && m_indicatorRow < rowCount())
        indicatorChanged(m_indicatorRow);
}

} // namespace plat
