#pragma once

#include "platform/automation/BizApp.h"
#include "server/ColumnType.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <memory>

namespace vantora {

// A server dataset: the records of one table that a business object holds in memory, either
// loaded by Open or being built for Save.
class RecordSet : public plat::IServerDataSet, public std::enable_shared_from_this<RecordSet>
{
public:
    struct Record
    {
        Row values;
        QBitArray assigned; // fields the caller set since the record was started
    };

    RecordSet(QString name, QList<Column> columns);

    const QString &name() const { return m_name; }
    const QList<Column> &columns() const { return m_columns; }
    // Column position without regard to case, or -1.
    int columnIndex(const QString &name) const;

    // Server side: replace or read the records.
    void clear();
    void setRows(const QList<Row> &rows);
    // Starts a record with the given defaults (unset columns Null); it becomes current.
    void appendRecord(const Row &defaults = {});
    const QList<Record> &records() const { return m_records; }
    void setEditable(bool editable) { m_editable = editable; }
    // Values a record started by Append takes before the caller sets any.
    void setDefaults(Row defaults) { m_defaults = std::move(defaults); }

    // The current record's value; used by the fields.
    plat::Variant value(int column) const;
    void setValue(int column, const plat::Variant &value);

    std::shared_ptr<plat::IServerField> FindField(const QString &name) override;
    void Append() override;
    void Post() override;
    void DisableControls() override;
    void EnableControls() override;
    QString XMLData() override;

private:
    const Record &current() const;

    QString m_name;
    QList<Column> m_columns;
    QList<Record> m_records;
    int m_current = -1;
    int m_disabled = 0;
    bool m_editable = false;
    Row m_defaults;
};

} // namespace vantora
