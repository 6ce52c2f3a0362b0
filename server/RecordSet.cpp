/*
 * Holds a table's records in memory with a cursor on one of them, and lets callers work on that
 * record through field objects. Loading replaces the records and puts the cursor on the first;
 * starting a record moves it to the new last one. Changes from callers pass the editable check and
 * are converted to the column's type, whereas the server's own loading skips both. The packet is
 * built from the records as they stand.
 */
#include "server/RecordSet.h"

#include "platform/automation/AutomationError.h"
#include "server/QueryResult.h"

namespace vantora {

namespace {

// A field of a record set: reads and writes the set's current record.
class RecordField : public plat::IServerField
{
public:
    // The field shares ownership of the set, so it stays usable after the caller lets go of the
    // set. It stores only the column, and therefore follows the cursor to whichever record is
    // current.
    RecordField(std::shared_ptr<RecordSet> set, int column)
        : m_set(std::move(set)), m_column(column)
    {
    }

    QString FieldName() const override { return m_set->columns().at(m_column).name; }
    QString AsString() const override
    {
        const plat::Variant v = m_set->value(m_column);
        if (v.type() == plat::VarType::Decimal)
            return v.toDecimal().toString();
        return v.toText();
    }
    void SetAsString(const QString &text) override { m_set->setValue(m_column, text); }
    plat::Variant Value() const override { return m_set->value(m_column); }
    void SetValue(const plat::Variant &value) override { m_set->setValue(m_column, value); }

private:
    std::shared_ptr<RecordSet> m_set;
    int m_column;
};

} // namespace

RecordSet::RecordSet(QString name, QList<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{
}

int RecordSet::columnIndex(const QString &name) const
{
    // The first match wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RecordSet::clear()
{
    m_records.clear();
    m_current = -1;
}

// Each row must already have one value per column in column order; loaded values do not count as
// assigned.
void RecordSet::setRows(const QList<Row> &rows)
{
    clear();
    for (const Row &row : rows)
        m_records.append({row, QBitArray(m_columns.size())});
    m_current = m_records.isEmpty() ? -1 : 0;
}

void RecordSet::appendRecord(const Row &defaults)
{
    // Defaults may be shorter than the columns: two defaults for five columns leave three Nulls.
    // None of them is marked as assigned, so what the caller sets stays distinguishable from them.
    Record record{defaults, QBitArray(m_columns.size())};
    while (record.values.size() < m_columns.size())
        record.values.append(plat::Variant::null());
    m_records.append(std::move(record));
    m_current = int(m_records.size()) - 1;
}

const RecordSet::Record &RecordSet::current() const
{
    // m_current is -1 exactly while there are no records; otherwise it is a valid index.
    if (m_current < 0)
        throw plat::AutomationError(QStringLiteral("%1 has no current record").arg(m_name));
    return m_records.at(m_current);
}

plat::Variant RecordSet::value(int column) const
{
    return current().values.at(column);
}

void RecordSet::setValue(int column, const plat::Variant &value)
{
    if (!m_editable)
        throw plat::AutomationError(
            QStringLiteral("%1 cannot be changed: no document is being built (call New first)")
                .arg(m_name));
    // Called for its check alone: it throws when there is no record, before -1 could be used as an
    // index.
    current();
    Record &record = m_records[m_current];
    // The conversion comes before the mark, so a value that makes it throw leaves the field
    // neither changed nor marked.
    record.values[column] = coerceToColumn(m_columns.at(column), value);
    record.assigned.setBit(column);
}

std::shared_ptr<plat::IServerField> RecordSet::FindField(const QString &name)
{
    const int index = columnIndex(name);
    if (index < 0)
        throw plat::AutomationError(QStringLiteral("Field '%1' not found").arg(name));
    // shared_from_this requires that the set is itself owned by a shared_ptr.
    return std::make_shared<RecordField>(shared_from_this(), index);
}

void RecordSet::Append()
{
    if (!m_editable)
        throw plat::AutomationError(
            QStringLiteral("%1 cannot be changed: no document is being built (call New first)")
                .arg(m_name));
    appendRecord(m_defaults);
}

void RecordSet::Post()
{
    // Values are stored as they are set; Post only confirms that there is a record to store.
    current();
}

void RecordSet::DisableControls()
{
    ++m_disabled;
}

void RecordSet::EnableControls()
{
    // A surplus call leaves the count at zero, so it cannot cancel a later DisableControls.
    if (m_disabled > 0)
        --m_disabled;
}

QString RecordSet::XMLData()
{
    QueryResult result;
    result.columns = m_columns;
    for (const Record &record : m_records)
        result.rows.append(record.values);
    return QString::fromUtf8(result.toPacket());
}

} // namespace vantora
