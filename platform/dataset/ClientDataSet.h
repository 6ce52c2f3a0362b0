#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/PacketFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace plat {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Row states of the change log, the RowState bits of a packet.
enum RowStateBits : unsigned {
    RowOriginal = 1, // the old version of a row modified later
    RowDeleted = 2,
    RowInserted = 4,
    RowModified = 8,
    RowDetailUpdated = 64,
};

// An in-memory table: fields, rows, a current record, nested child tables, one-field index order,
// simple filters, maintained SUM aggregates and a change log; read from and written to the XML
// data packet. Views follow it through the signals below; it knows nothing of widgets.
//
// Row positions in signals are 0-based positions among the rows the dataset shows (after filter
// and index order); RecNo() is the 1-based position of the current record.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // --- definition and life cycle ---
    FieldDefs &FieldDefsList();
    const FieldDefs &FieldDefsList() const;
    // Opens an empty table from the field definitions (nested child tables included).
    void CreateDataSet();
    // Opens the table on the packet it last loaded; fails when it has none.
    void Open();
    // Closes the table: rows, fields and change log are dropped.
    void Close();
    bool Active() const;
    DataSetState State() const;

    // --- fields ---
    int FieldCount() const;
    Field *Fields(int index) const;
    // Case-insensitive look-up; nullptr when none.
    Field *FindField(const QString &name) const;
    // As FindField, but fails with DatasetError "Field 'NAME' not found".
    Field *FieldByName(const QString &name) const;

    // --- navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;
    int RecNo() const;        // 1-based; 0 when the table shows no row
    void SetRecNo(int recNo); // moves to that record (posting a pending edit first)
    int RecordCount() const;  // rows shown (after filter)
    bool IsEmpty() const { return RecordCount() == 0; }
    // Value of a field in the row at a 0-based shown position, without moving the current
    // record: views read rows on demand through it.
    Variant ValueAt(int row, int fieldIndex) const;

    // --- editing ---
    void Append();
    void Insert();
    void Edit();
    // Stores the record: fails with "Field 'NAME' must have a value" when a required field is Null.
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit when the record was changed, cancels it otherwise.
    void CheckBrowseMode();

    // Hooks of the options dialog: before a row is inserted or appended, when a new row is created,
    // after a row was posted.
    std::function<void(ClientDataSet &)> BeforeInsert;
    std::function<void(ClientDataSet &)> OnNewRecord;
    std::function<void(ClientDataSet &)> AfterPost;

    // --- order, filter, aggregates ---
    // One field name (case-insensitive); rows are shown in ascending order of it, stable.
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString &fieldName);
    // Filter forms: FIELD='literal' (inner quotes doubled; FIELD compared exactly, case included)
    // and Upper(FIELD)='LITERAL' (FIELD's letters a-z upper-cased). Trailing blanks are allowed.
    QString Filter() const;
    void SetFilter(const QString &filter);
    bool Filtered() const;
    void SetFiltered(bool on);

    // Maintained aggregates: "SUM(A)" or "SUM(A+B)" over the rows shown (for a nested child table,
    // the current master record's rows). Value() is Null while no row holds a value.
    void AddAggregate(const QString &name, const QString &expression);
    Variant AggregateValue(const QString &name) const;

    // --- views ---
    // While controls are disabled no signal is emitted; the matching EnableControls emits one
    // dataReset() when anything changed, and currentChanged(). Calls nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- change log ---
    bool LogChanges() const;
    void SetLogChanges(bool on);
    int ChangeCount() const;
    void MergeChangeLog();

    // --- data packets ---
    // The table as a one-line UTF-8 packet text; the empty text for a closed table.
    QString XMLData();
    // Replaces fields, parameters, rows and change log by the packet's; "Invalid data packet" for
    // a text shorter than a packet, the packet reader's DatasetError for anything unreadable. A
    // table whose packet fails to read is left closed.
    void SetXMLData(const QString &xml);
    // The packet's bytes (UTF-8 XML); setting takes any packet bytes.
    QByteArray Data();
    void SetData(const QByteArray &packet);
    // Null leaves the table closed and empty.
    void SetDataVariant(const Variant &packet);
    // A file that is no readable packet fails with the packet's error, its message naming the file.
    void LoadFromFile(const QString &fileName);
    // The same for a file read ahead: its failure is raised now, as LoadFromFile would raise it.
    void LoadFromFile(PacketFile &&file);
    void SaveToFile(const QString &fileName);

    // --- nesting ---
    // The master's nested field when this is a child table, else nullptr.
    Field *DataSetField() const;

signals:
    // Whole table changed: opened, closed, loaded, filtered, reordered, or EnableControls after
    // changes.
    void dataReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(plat::DataSetState state);
    // A record is being inserted or appended (told after stateChanged): for a view that leaves
    // the other state changes aside for a while.
    void insertStarted();
    // A field of the record being edited or inserted was set (not yet posted).
    void fieldChanged(int fieldIndex);

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat
