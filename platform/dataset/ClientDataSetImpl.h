#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetFilter.h"
#include "platform/dataset/RowStore.h"

#include <QHash>
#include <map>
#include <memory>
#include <vector>

namespace plat {

struct AggregateDef
{
    QString name;
    QString expression;
    int fieldA = -1;
    int fieldB = -1;
};

struct ClientDataSet::Impl
{
    ClientDataSet *q = nullptr;
    FieldDefs defs;
    std::unique_ptr<detail::Store> own;
    detail::Store *store = nullptr; // own, or the master's child level
    QString lastFile;               // reopened by Open()

    // Child table of a nested field.
    ClientDataSet *master = nullptr;
    QString masterFieldName;
    int masterField = -1;
    std::map<QString, ClientDataSet *> children; // by upper-case field name

    bool active = false;
    DataSetState state = DataSetState::Inactive;
    mutable std::vector<std::unique_ptr<Field>> fields;
    mutable QHash<QString, int> namesSeen; // findField's answers for this store
    mutable int lastFound = -1;            // the field findField found last

    // Shown rows: storage indexes in the current group, filtered and ordered.
    mutable std::vector<std::uint32_t> view;
    mutable bool viewValid = false;
    mutable int viewGroup = -1;
    int cur = -1;
    bool eof = true;
    bool bof = true;

    // Record being edited or inserted.
    // Insert: every field's value. Edit: the values of the fields set (touched), and the nested
    // fields' groups.
    std::vector<Variant> buffer;
    std::vector<std::uint8_t> touched;
    int editRow = -1; // storage index of the row being edited
    bool modified = false;
    bool appending = false;
    std::int32_t takenAutoInc = 0;
    detail::RowBuilder rowBuilder; // kept so that posting reuses its buffers

    QString indexFieldNames;
    int indexField = -1;
    QString filterText;
    bool filtered = false;
    DataSetFilter filter;
    std::vector<AggregateDef> aggregates;

    int disableCount = 0;
    bool pendingReset = false;
    // The notices of single rows that have a listener, looked up again after a connection came
    // or went: an action's thousands of row edits spend nothing on notices nobody hears.
    enum Notice : unsigned {
        RowChangedNotice = 1,
        CurrentNotice = 2,
        StateNotice = 4,
        FieldNotice = 8,
        InsertNotice = 16,
    };
    unsigned heardNotices = 0;
    bool heardNoticesKnown = false;
    bool heard(Notice notice);
    bool logChanges = true;

    explicit Impl(ClientDataSet *owner) : q(owner) {}

    // storage
    int groupIndex() const;
    std::vector<detail::Row> *rows() const;
    const detail::Layout &layout() const { return *store->layout; }
    const std::vector<std::uint32_t> &shown() const;
    void invalidateView();
    void toFirst();     // the current row is the view's first, if any
    void restartView(); // the view is built anew and shown from its first row
    bool passesFilter(const detail::Row &row) const;
    bool lessInOrder(const detail::Row &a, const detail::Row &b) const;
    const detail::Row *currentRow() const;

    // life cycle
    void checkActive() const;
    // A packet whose READONLY parameter is true (here or in the master) cannot be changed.
    void checkWritable() const;
    // A default order that a packet marks as its primary or unique key takes no second row with
    // the same key values; `skip` is the row being replaced, or -1.
    void checkUniqueKey(const detail::Row &candidate, const std::vector<detail::Row> &rows,
                        int skip) const;
    void openOn(std::unique_ptr<detail::Store> newStore);
    void closeQuietly();
    void bindChildren();
    void resolveIndexAndFilter();

    // fields
    Field *field(int index) const;
    int findField(const QString &name) const;
    Variant value(int index) const;
    void setValue(int index, const Variant &value);
    bool changed(int index) const; // set during the current edit
    bool missing(int index) const; // Null or Empty in the record being edited or inserted
    const detail::Row &editedRow() const;

    // editing
    void startEdit(bool insert, bool append);
    void post();
    void encodeTouched(); // the set fields of an edit into rowBuilder
    // The posted row (storage index) placed in the view, the record left and views told.
    void finishPost(bool inserting, int oldPos, std::size_t index);
    int placeInView(int oldPos, std::uint32_t index);
    // Whether setting these fields (flags by field) can change a shown row's place or hide it:
    // an order or filter field among them.
    bool mayMove(const std::vector<std::uint8_t> &set) const;
    // The edited row's new storage index in its unchanged place.
    int keepInView(int oldPos, std::uint32_t index);
    void cancel();
    void remove();
    void checkBrowseMode();
    void logEntry(std::uint32_t row, std::uint32_t replaced, std::uint32_t kind);

    // notifications
    void notifyReset();
    void notifyRow(int kind, int row);
    void notifyCurrent();
    void setState(DataSetState newState);
    void scrolled();
    void masterMoved();
};

} // namespace plat
