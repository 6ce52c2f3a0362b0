/*
 * Implements an in-memory table with a cursor, an edit buffer, a change log and nested child
 * tables. Rows lie in the store's groups in storage order, while the public calls work on a lazily
 * built view: row indexes that passed the filter, sorted, with the cursor as a position in it. An
 * edit runs startEdit, setValue, post: values gather in the buffer, are encoded into a row, and
 * the view is then adjusted in place. A child table points into its master's store and shows the
 * group named by the master's current row, so a cursor move must reach the children through
 * scrolled(). Packets come in through openOn and go out through Data.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSetImpl.h"
#include "platform/dataset/PacketReader.h"
#include "platform/dataset/PacketWriter.h"

#include <QFile>
#include <QMetaMethod>
#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

using detail::Row;
using detail::Store;

namespace {

// SetData and SetXMLData test this before closing anything, so a packet that is too short leaves
// the open table as it was.
constexpr int MinPacketSize = 22;

[[noreturn]] void closedDataSet()
{
    throw DatasetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

[[noreturn]] void notEditing()
{
    throw DatasetError(QStringLiteral("Dataset not in edit or insert mode"));
}

// Field names are at most 31 bytes; longer ones are cut at a character boundary.
QString cutName(const QString &name)
{
    QString cut = name;
    // The size is measured again in UTF-8 after each cut: 20 letters "ä" take 40 bytes and are cut
    // to 15 letters, 30 bytes.
    while (cut.toUtf8().size() > 31)
        cut.chop(1);
    return cut;
}

// Normalizes the definitions in place and recurses into nested ones, where names need to be unique
// within their own level only. The top level has depth 0, so 64 levels pass and the next one
// throws.
void checkDefs(FieldDefs &defs, int depth)
{
    if (depth > 63)
        throw DatasetError(QStringLiteral("Operation not applicable."), 10756);
    for (int i = 0; i < defs.size(); ++i) {
        FieldDef &def = defs[i];
        def.name = cutName(def.name);
        if (def.name.isEmpty())
            throw DatasetError(QStringLiteral("Field name missing"));
        // The names before this one are already cut, so two long names that agree in their first
        // 31 bytes clash here.
        for (int j = 0; j < i; ++j) {
            if (defs[j].name.compare(def.name, Qt::CaseInsensitive) == 0)
                throw DatasetError(QStringLiteral("Duplicate field name '%1'").arg(def.name));
        }
        if (def.type == FieldType::AutoInc)
            def.readOnly = true;
        if (def.type == FieldType::DataSet)
            checkDefs(def.children, depth + 1);
    }
}

// Accepts SUM(a) and SUM(a+b) in any case of SUM. "SUM(Net + Tax)" has 14 characters, so mid(4, 9)
// gives "Net + Tax", split into "Net" and "Tax". With one operand b comes back empty; an empty
// operand such as in "SUM(a+)" is refused.
bool parseAggregate(const QString &expression, QString &a, QString &b)
{
    QString e = expression.trimmed();
    if (!e.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) || !e.endsWith(u')'))
        return false;
    e = e.mid(4, e.size() - 5);
    const qsizetype plus = e.indexOf(u'+');
    a = (plus < 0 ? e : e.left(plus)).trimmed();
    b = plus < 0 ? QString() : e.mid(plus + 1).trimmed();
    return !a.isEmpty() && (plus < 0 || !b.isEmpty());
}

// Adds two field values for an aggregate: exact for decimals and integers.
Variant addValues(const Variant &x, const Variant &y)
{
    // A missing value is neutral, so a total that starts as Null takes the type of the first value
    // added to it.
    if (x.isMissing())
        return y;
    if (y.isMissing())
        return x;
    const VarType tx = x.type();
    const VarType ty = y.type();
    // Double is tested first: one Double operand makes the whole sum a Double, even when the other
    // is a Decimal or Currency.
    if (tx == VarType::Double || ty == VarType::Double)
        return Variant(x.toDouble() + y.toDouble());
    if (tx == VarType::Decimal || ty == VarType::Decimal || tx == VarType::Currency ||
        ty == VarType::Currency)
        return Variant(x.toDecimal() + y.toDecimal());
    return Variant(std::int64_t(x.toInt64() + y.toInt64()));
}

} // namespace

// ---------------------------------------------------------------- Impl: storage and view

int ClientDataSet::Impl::groupIndex() const
{
    // Gives the number of the group whose rows this table shows, or -1 when there is none. A table
    // without a master has the single group 0; a child reads the number from the nested field of
    // its master.
    if (!store)
        return -1;
    if (!master)
        return 0;
    const Impl *m = master->d.get();
    if (!m->active || masterField < 0)
        return -1;
    // While the master is being edited the number comes from its buffer, because an inserted
    // master row is not in the store yet but its children already need a group.
    if (m->state == DataSetState::Insert || m->state == DataSetState::Edit) {
        const Variant &g = m->buffer[std::size_t(masterField)];
        return g.isMissing() ? -1 : int(g.toInt64());
    }
    // The number is loaded straight from the row's bytes, since value() answers Null for a nested
    // field.
    const Row *row = m->currentRow();
    if (!row || !detail::hasValue(m->layout(), row->data.get(), masterField))
        return -1;
    return int(detail::loadAt<std::uint32_t>(
        row->data.get() + m->layout().fieldSlots[std::size_t(masterField)].offset));
}

// The pointer leads into the store itself, so callers change the real rows through it. Adding to
// or erasing from that vector may move rows, and Row pointers taken before must not be used
// afterwards.
std::vector<Row> *ClientDataSet::Impl::rows() const
{
    const int g = groupIndex();
    if (g < 0 || std::size_t(g) >= store->groups.size())
        return nullptr;
    return &store->groups[std::size_t(g)];
}

// Only marks the view as stale; the next shown() builds it again. Needed after any change to rows,
// filter or order that does not adjust the view itself.
void ClientDataSet::Impl::invalidateView()
{
    viewValid = false;
}

// With nothing to show, the cursor is -1 and both bof and eof are true.
void ClientDataSet::Impl::toFirst()
{
    cur = shown().empty() ? -1 : 0;
    bof = true;
    eof = cur < 0;
}

// The view has to be invalid before toFirst() asks for it, and the reset goes out last so that
// listeners find a cursor that fits the new view. Child tables are not told here; callers see to
// them.
void ClientDataSet::Impl::restartView()
{
    invalidateView();
    toFirst();
    notifyReset();
}

bool ClientDataSet::Impl::passesFilter(const Row &row) const
{
    if (!filtered || filter.isEmpty())
        return true;
    // A filter set while the table was closed is not checked against its fields. If its field
    // turns out not to exist, no row passes.
    if (filter.field < 0)
        return false;
    return filter.matches(
        detail::decodeValue(layout(), store->defs[filter.field], row.data.get(), filter.field));
}

// Sorts by the index field if one is resolved, otherwise by the store's default order, with the
// ordinal deciding ties. An index name that was set but not found skips the default order too,
// which leaves the ordinal alone.
bool ClientDataSet::Impl::lessInOrder(const Row &a, const Row &b) const
{
    const detail::Layout &l = layout();
    if (indexField >= 0) {
        const int c = detail::compareField(l, indexField, a.data.get(), b.data.get(), false);
        if (c != 0)
            return c < 0;
    } else if (indexFieldNames.isEmpty()) {
        for (const detail::OrderField &o : store->defaultOrder) {
            int c = detail::compareField(l, o.field, a.data.get(), b.data.get(), o.caseInsensitive);
            if (o.descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
    }
    return a.ordinal < b.ordinal;
}

const std::vector<std::uint32_t> &ClientDataSet::Impl::shown() const
{
    // The view is remembered together with its group, so a master that moved to another row causes
    // a rebuild even without invalidateView(). The reference returned is to the member itself,
    // which a later call may refill.
    const int g = groupIndex();
    if (viewValid && viewGroup == g)
        return view;
    view.clear();
    viewGroup = g;
    viewValid = true;
    const std::vector<Row> *rs = rows();
    if (!rs)
        return view;
    view.reserve(rs->size());
    for (std::size_t i = 0; i < rs->size(); ++i) {
        const Row &row = (*rs)[i];
        // The view keeps indexes, not pointers, so it stays usable when the vector of rows grows
        // and moves.
        if (row.live() && passesFilter(row))
            view.push_back(std::uint32_t(i));
    }
    auto less = [&](std::uint32_t x, std::uint32_t y) {
        return lessInOrder((*rs)[x], (*rs)[y]);
    };
    // Rows often lie in order already, and the check takes one pass where sorting would take more.
    if (!std::is_sorted(view.begin(), view.end(), less))
        std::stable_sort(view.begin(), view.end(), less);
    return view;
}

// Two steps lead to the row: cur is a position in the view, and the view's entry there is the
// index in the group. Gives nullptr when closed, empty or without a group.
const Row *ClientDataSet::Impl::currentRow() const
{
    if (!active)
        return nullptr;
    const auto &v = shown();
    if (cur < 0 || std::size_t(cur) >= v.size())
        return nullptr;
    return &(*rows())[v[std::size_t(cur)]];
}

// ---------------------------------------------------------------- Impl: life cycle

void ClientDataSet::Impl::checkActive() const
{
    if (!active)
        closedDataSet();
}

void ClientDataSet::Impl::checkWritable() const
{
    // as_const: walking the shared parameter list must not copy it for every edit
    for (const PacketParam &param : std::as_const(store->params)) {
        if (param.name.compare(u"READONLY", Qt::CaseInsensitive) == 0 && !param.value.isMissing() &&
            param.value.toBoolean())
            throw DatasetError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    // A read-only master makes its children read-only as well; the call climbs level by level to
    // the top.
    if (master)
        master->d->checkWritable();
}

// Compares the candidate with the live rows of one group, so the same key may occur under two
// different master rows. skip is the index of the row being edited, which would otherwise clash
// with its own old version; an insert passes -1.
void ClientDataSet::Impl::checkUniqueKey(const detail::Row &candidate,
                                         const std::vector<detail::Row> &rows, int skip) const
{
    if (store->orderKey == 0 || store->defaultOrder.empty())
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (int(i) == skip || !rows[i].live())
            continue;
        bool same = true;
        for (const detail::OrderField &o : store->defaultOrder) {
            // Equality follows the order field's own case rule: where it ignores case, "Abc" and
            // "ABC" are the same key.
            if (detail::compareField(layout(), o.field, candidate.data.get(), rows[i].data.get(),
                                     o.caseInsensitive) != 0) {
                same = false;
                break;
            }
        }
        if (same)
            throw DatasetError(QStringLiteral("Key violation."));
    }
}

// Turns names into field positions, which hold for one store only, so this must run again whenever
// the store, the index name or the filter changes. The whole trimmed index text is looked up as
// one field name.
void ClientDataSet::Impl::resolveIndexAndFilter()
{
    indexField = indexFieldNames.trimmed().isEmpty() ? -1 : findField(indexFieldNames.trimmed());
    filter.field = filter.isEmpty() ? -1 : findField(filter.fieldName());
}

// Takes ownership of the store and makes it the open table. The old store is gone after the first
// line, and the children, closed with it, are bound again at the end, once active and the
// definitions they look into are set.
void ClientDataSet::Impl::openOn(std::unique_ptr<Store> newStore)
{
    closeQuietly();
    own = std::move(newStore);
    store = own.get();
    if (store->groups.empty())
        store->groups.emplace_back(); // the top level's one group
    defs = store->defs;
    active = true;
    state = DataSetState::Browse;
    resolveIndexAndFilter();
    restartView();
    notifyCurrent();
    // The state was assigned silently further up, so listeners to the reset and current signals
    // already read Browse; here it is announced.
    setState(DataSetState::Browse);
    bindChildren();
}

// Closes without signals for this table, which are left to the caller. Child tables that were open
// do send theirs, since nobody else would report them.
void ClientDataSet::Impl::closeQuietly()
{
    for (auto &[name, child] : children) {
        Impl *c = child->d.get();
        const bool was = c->active;
        c->closeQuietly();
        if (was) {
            c->notifyReset();
            c->notifyCurrent();
            c->setState(DataSetState::Inactive);
        }
    }
    active = false;
    state = DataSetState::Inactive;
    // A child's store belongs to its master's store. The children were closed above, so none still
    // points into it when the top level frees it.
    if (!master)
        own.reset();
    store = nullptr;
    // Remembered positions are valid for one store's definitions only. lastFound may stay, because
    // findField compares the name there before it trusts it.
    namesSeen.clear();
    // This destroys the Field objects, so pointers handed out by Fields() or FindField() end with
    // the close.
    fields.clear();
    view.clear();
    viewValid = false;
    cur = -1;
    bof = eof = true;
    buffer.clear();
    editRow = -1;
    modified = false;
}

// Attaches the closed child tables to the nested stores of this one, level by level. Children
// already bound are skipped, so it can be called repeatedly, as Open() on a child does.
void ClientDataSet::Impl::bindChildren()
{
    for (auto &[name, child] : children) {
        Impl *c = child->d.get();
        if (c->active)
            continue;
        const int index = active ? findField(c->masterFieldName) : -1;
        // A child whose field is unknown or not a nested table stays closed without an error.
        if (index < 0 || store->defs[index].type != FieldType::DataSet)
            continue;
        c->masterField = index;
        // fieldSlots is indexed by field, but store->children by nested field; nestedIndex
        // translates between the two.
        c->store =
            store->children[std::size_t(layout().fieldSlots[std::size_t(index)].nestedIndex)].get();
        c->defs = c->store->defs;
        c->active = true;
        c->fields.clear();
        c->resolveIndexAndFilter();
        c->restartView();
        c->notifyCurrent();
        c->setState(DataSetState::Browse);
        c->bindChildren();
    }
}

// ---------------------------------------------------------------- Impl: fields

Field *ClientDataSet::Impl::field(int index) const
{
    if (!active || index < 0 || index >= defs.size())
        return nullptr;
    if (fields.size() != std::size_t(defs.size()))
        fields.resize(std::size_t(defs.size()));
    auto &slot = fields[std::size_t(index)];
    // A Field is made at its first request and kept until the close, so repeated calls give the
    // same pointer and a default set on it is still there when startEdit looks for it.
    if (!slot)
        slot = std::make_unique<Field>(q, index, store->defs[index]);
    return slot.get();
}

int ClientDataSet::Impl::findField(const QString &name) const
{
    if (!store)
        return -1;
    const FieldDefs &d = store->defs;
    // Fields are mostly asked for in the table's own order (a row copied field by field from a
    // packet), or the same one again: the field after the one found last, and that one, are
    // tried before any hashing. Names differ without regard to case, so a match is the answer.
    for (const int candidate : {lastFound + 1, lastFound}) {
        // After field 3 was found, 4 is tried and then 3. The name is compared at once, so an
        // outdated lastFound costs a miss and nothing more.
        if (candidate >= 0 && candidate < d.size() &&
            d[candidate].name.compare(name, Qt::CaseInsensitive) == 0)
            return lastFound = candidate;
    }
    // Loops look the same names up again and again; remember them as spelled.
    if (const auto it = namesSeen.constFind(name); it != namesSeen.cend()) {
        // Names that were not found are remembered as -1, but must not move lastFound.
        if (it.value() >= 0)
            lastFound = it.value();
        return it.value();
    }
    int found = -1;
    // Names differ without regard to case, and are mostly asked for as spelled: a table read
    // once (a packet) is looked up without folding case first.
    for (int i = 0; i < d.size() && found < 0; ++i) {
        if (d[i].name == name)
            found = i;
    }
    for (int i = 0; i < d.size() && found < 0; ++i) {
        if (d[i].name.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    // The memory is capped at 256 spellings and then starts over, so callers that make up ever new
    // names cannot make it grow without end.
    if (namesSeen.size() >= 256)
        namesSeen.clear();
    namesSeen.insert(name, found);
    if (found >= 0)
        lastFound = found;
    return found;
}

// Reads a field of the current record with its pending change, if there is one. The index must be
// valid; it is not checked here.
Variant ClientDataSet::Impl::value(int index) const
{
    checkActive();
    if (store->defs[index].type == FieldType::DataSet)
        return Variant::null();
    // An insert has no stored row, so the buffer answers for all its fields. An edit takes only
    // the fields set from there and the others from the stored row.
    if (state == DataSetState::Insert || changed(index))
        return buffer[std::size_t(index)];
    if (state == DataSetState::Edit)
        return detail::decodeValue(layout(), store->defs[index], editedRow().data.get(), index);
    const Row *row = currentRow();
    if (!row)
        return Variant::null();
    return detail::decodeValue(layout(), store->defs[index], row->data.get(), index);
}

void ClientDataSet::Impl::setValue(int index, const Variant &value)
{
    checkActive();
    if (state != DataSetState::Insert && state != DataSetState::Edit)
        notEditing();
    const FieldDef &def = store->defs[index];
    // Ignored without an error: the buffer slot of a nested field holds the group number through
    // which child tables find their rows.
    if (def.type == FieldType::DataSet)
        return;
    if (def.readOnly || def.type == FieldType::AutoInc)
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    // A conversion that throws leaves the former value in place and sets neither of the marks
    // below.
    buffer[std::size_t(index)] = detail::convertForField(def, value);
    if (state == DataSetState::Edit)
        touched[std::size_t(index)] = 1;
    // This flag decides in checkBrowseMode() whether leaving the record posts it or cancels it.
    modified = true;
    if (disableCount == 0 && heard(FieldNotice))
        emit q->fieldChanged(index);
}

bool ClientDataSet::Impl::changed(int index) const
{
    // The state is tested first because an insert does not reset touched, which may still hold the
    // marks of an earlier edit.
    return state == DataSetState::Edit && touched[std::size_t(index)] != 0;
}

// Valid during an edit only; otherwise editRow is -1 and names no row.
const Row &ClientDataSet::Impl::editedRow() const
{
    return (*rows())[std::size_t(editRow)];
}

bool ClientDataSet::Impl::missing(int index) const
{
    if (state == DataSetState::Insert || changed(index))
        return buffer[std::size_t(index)].isMissing();
    return !detail::hasValue(layout(), editedRow().data.get(), index);
}

// ---------------------------------------------------------------- Impl: editing

void ClientDataSet::Impl::startEdit(bool insert, bool append)
{
    checkActive();
    // Edit() on a record already being edited or inserted does nothing, while a new insert first
    // posts or cancels the pending record.
    if (state == DataSetState::Insert || state == DataSetState::Edit) {
        if (!insert)
            return;
        checkBrowseMode();
    }
    checkWritable();
    // Editing a table that shows no row turns into an append.
    if (!insert && !currentRow()) {
        insert = true;
        append = true;
    }
    if (insert) {
        if (master) {
            Impl *m = master->d.get();
            // The master's own record is posted first, so that the new child row belongs to a
            // group that a stored master row refers to.
            if (m->state == DataSetState::Insert || m->state == DataSetState::Edit)
                m->post();
            if (groupIndex() < 0)
                throw DatasetError(QStringLiteral("The master dataset has no current record"));
        }
        if (q->BeforeInsert)
            q->BeforeInsert(*q);
        const int n = int(store->defs.size());
        buffer.assign(std::size_t(n), Variant::null());
        // Only fields whose Field object exists can have a default; the others start as Null.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] && !fields[i]->DefaultExpression().isMissing())
                buffer[i] =
                    detail::convertForField(store->defs[int(i)], fields[i]->DefaultExpression());
        }
        const int autoInc = store->autoIncField();
        takenAutoInc = 0;
        // The number is taken when the insert begins, not when it is posted. With the counter at 7
        // the row gets 7 and the counter goes to 8; takenAutoInc keeps the 7 for cancel().
        if (autoInc >= 0) {
            takenAutoInc = store->autoInc;
            buffer[std::size_t(autoInc)] = Variant(std::int32_t(store->autoInc));
            ++store->autoInc;
        }
        // A new master row gets a group of its own in each nested store right away, so child rows
        // can be added before it is posted.
        for (int index : layout().nestedFields) {
            const int nested = layout().fieldSlots[std::size_t(index)].nestedIndex;
            buffer[std::size_t(index)] = Variant(store->children[std::size_t(nested)]->newGroup());
        }
        appending = append;
        editRow = -1;
        modified = false;
        if (append)
            eof = true;
        // The state must be Insert before the children are moved, since groupIndex() looks into
        // the master's buffer only while the master is editing or inserting.
        setState(DataSetState::Insert);
        for (auto &[name, child] : children)
            child->d->masterMoved();
        if (q->OnNewRecord)
            q->OnNewRecord(*q);
        // what the new-record step fills in is not a change by the user: left so, the row is
        // cancelled, not posted, when it is left
        modified = false;
        return;
    }
    // An edit reads the stored row until a field is set; only the nested fields' groups are
    // copied now, since child tables find their rows through them.
    const Row *row = currentRow();
    // This is the index in the group, not the position in the view, and it is what editedRow() and
    // post() go by.
    editRow = int(shown()[std::size_t(cur)]);
    const auto n = std::size_t(store->defs.size());
    // Only the fields set are read from the buffer; a posted edit leaves the buffer sized with
    // its slots cleared, so the next edit need not build it again.
    if (buffer.size() != n)
        buffer.assign(n, Variant::null());
    // Clearing the marks is what hides values left in the buffer: a field not marked is read from
    // the stored row.
    touched.assign(n, 0);
    for (int i : layout().nestedFields)
        buffer[std::size_t(i)] = Variant(detail::loadAt<std::uint32_t>(
            row->data.get() + layout().fieldSlots[std::size_t(i)].offset));
    modified = false;
    setState(DataSetState::Edit);
}

// The log is a flat list of three numbers per change. Rows are numbered from 1, and 0 as the
// replaced row means that there is none.
void ClientDataSet::Impl::logEntry(std::uint32_t row, std::uint32_t replaced, std::uint32_t kind)
{
    store->changeLog.push_back(row);
    store->changeLog.push_back(replaced);
    store->changeLog.push_back(kind);
}

// Writes the pending record to the store and brings view, cursor and listeners up to date through
// finishPost. Its checks run before the store is changed, so if one throws, the record stays in
// edit with its buffer and can be corrected.
void ClientDataSet::Impl::post()
{
    checkActive();
    if (state != DataSetState::Insert && state != DataSetState::Edit)
        notEditing();
    // Child records must be settled first, because masterMoved() later drops an edit still open in
    // a child.
    for (auto &[name, child] : children)
        child->d->checkBrowseMode();
    const FieldDefs &d = store->defs;
    for (int i = 0; i < d.size(); ++i) {
        // Nested and auto-increment fields are exempt, since the table fills them in itself.
        if (d[i].required && d[i].type != FieldType::DataSet && d[i].type != FieldType::AutoInc &&
            missing(i)) {
            const Field *f = field(i);
            throw DatasetError(
                QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
        }
    }
    std::vector<Row> *rs = rows();
    if (!rs)
        throw DatasetError(QStringLiteral("The master dataset has no current record"));
    const bool inserting = state == DataSetState::Insert;
    // An edit in which nothing was set ends here without a new row version, a log entry or
    // AfterPost. An insert goes on even if unmodified.
    if (!inserting && !modified) {
        buffer.clear();
        setState(DataSetState::Browse);
        return;
    }
    // Changes are logged for the top level only; child tables replace and erase their rows
    // directly.
    const bool logging = logChanges && !master;
    // An edit without the change log replaces the row: unless a key check must see both
    // versions, the new bytes go over the old ones, in place when the row keeps its size.
    const bool replacing = !inserting && !logging && store->orderKey == 0;
    if (replacing) {
        // The view must be current before the row changes, because finishPost adjusts it instead
        // of building it anew.
        shown();
        const int oldPos = cur;
        Row &edited = (*rs)[std::size_t(editRow)];
        if (!detail::overwriteInPlace(edited, layout(), touched, buffer)) {
            rowBuilder.load(layout(), edited, &touched);
            encodeTouched();
            rowBuilder.finishInto(edited);
        }
        finishPost(false, oldPos, std::size_t(editRow));
        return;
    }
    detail::RowBuilder &builder = rowBuilder;
    if (inserting) {
        builder.reset(layout());
        for (int i = 0; i < d.size(); ++i)
            detail::encodeValue(builder, layout(), i, buffer[std::size_t(i)]);
    } else {
        // The fields not set keep their stored bytes.
        builder.load(layout(), editedRow(), &touched);
        encodeTouched();
    }
    Row row = builder.finish();
    checkUniqueKey(row, *rs, inserting ? -1 : editRow);
    shown(); // the incremental update below needs the view of this group
    const int oldPos = inserting ? -1 : cur;
    std::size_t index = 0;
    if (inserting) {
        const auto group = std::size_t(groupIndex());
        // An insert takes over the ordinal of the current row after shiftOrdinals has dealt with
        // the rows from there on, so by ordinal it stands before that row. An append, or an insert
        // with no current row, takes the next ordinal at the end.
        const Row *current = appending ? nullptr : currentRow();
        if (current) {
            row.ordinal = current->ordinal;
            store->shiftOrdinals(group, row.ordinal);
        } else {
            row.ordinal = store->takeEndOrdinal(group);
        }
        row.state = logging ? std::uint8_t(RowInserted) : std::uint8_t(0);
        // A document's lines come one at a time: thousands of small groups grow by half, not
        // double, and keep little room unused.
        if (master && rs->size() == rs->capacity())
            rs->reserve(rs->size() + std::max<std::size_t>(4, rs->size() / 2));
        rs->push_back(std::move(row));
        // New rows are stored at the end whatever their place in the order, which the ordinal
        // carries. A row that lands at index 4 is logged as 5.
        index = rs->size() - 1;
        if (logging)
            logEntry(std::uint32_t(index + 1), 0, RowInserted);
    } else {
        Row &old = (*rs)[std::size_t(editRow)];
        row.ordinal = old.ordinal;
        if (logging) {
            // A logged edit keeps both versions: the old one is marked as original and the new one
            // is added at the end with the same ordinal. Editing index 2 of 5 rows puts the new
            // version at index 5 and logs 6, 3, RowModified. An edited new row keeps its inserted
            // mark.
            row.state = std::uint8_t(RowModified | (old.state & RowInserted));
            old.state |= RowOriginal;
            // old refers into this vector and may dangle after push_back, so it is read and marked
            // before.
            rs->push_back(std::move(row));
            index = rs->size() - 1;
            logEntry(std::uint32_t(index + 1), std::uint32_t(editRow + 1), RowModified);
        } else {
            row.state = old.state;
            // Without logging the row is replaced in its own slot, so the row numbers in an
            // existing log still fit.
            old = std::move(row);
            index = std::size_t(editRow);
        }
    }
    finishPost(inserting, oldPos, index);
}

// Completes a row whose untouched fields rowBuilder.load() has already taken over; load must
// therefore have been given the same marks.
void ClientDataSet::Impl::encodeTouched()
{
    for (int i = 0; i < int(touched.size()); ++i) {
        if (touched[std::size_t(i)])
            detail::encodeValue(rowBuilder, layout(), i, buffer[std::size_t(i)]);
    }
}

// Ends a post: index is where the row now lies in its group, oldPos where it stood in the view, or
// -1 for an insert. The view is adjusted first, then the cursor, and only then are listeners told.
void ClientDataSet::Impl::finishPost(bool inserting, int oldPos, std::size_t index)
{
    const int newPos = !inserting && !mayMove(touched) ? keepInView(oldPos, std::uint32_t(index))
                                                       : placeInView(oldPos, std::uint32_t(index));
    std::vector<std::uint32_t> &sv = view;
    if (inserting) {
        buffer.clear();
    } else {
        for (std::size_t i = 0; i < touched.size(); ++i) {
            if (touched[i])
                buffer[i] = Variant::null();
        }
    }
    editRow = -1;
    modified = false;
    // Assigned without a signal, so that listeners to the row signals below do not take the record
    // for one still being edited.
    state = DataSetState::Browse;
    // A position of -1 means that the filter hides the posted row. The cursor then stays where it
    // is, on the row that moved up, or steps back if it was at the end: with 5 rows and cur 4, it
    // becomes 3.
    if (newPos >= 0)
        cur = newPos;
    else
        cur = std::min(cur, int(sv.size()) - 1);
    bof = eof = sv.empty();
    // An edited row that moved is reported as removed from its old place and then inserted at the
    // new one. The new position counts with the row already taken out, so the two signals must be
    // applied in this order.
    if (oldPos >= 0 && newPos == oldPos) {
        notifyRow(2, newPos);
    } else {
        if (oldPos >= 0)
            notifyRow(1, oldPos);
        if (newPos >= 0)
            notifyRow(0, newPos);
    }
    setState(DataSetState::Browse);
    // An edited record that is still current keeps its nested fields' groups (they cannot be
    // set), so its child tables go on showing the same rows: refiltering them and resetting
    // their views would only repeat what they show.
    if (!inserting && newPos >= 0)
        notifyCurrent();
    else
        scrolled();
    if (q->AfterPost)
        q->AfterPost(*q);
}

// Tells whether the fields set can change the row's visibility or place. If not, finishPost skips
// the comparisons. Ordinals stay the same in an edit, so they need no thought here.
bool ClientDataSet::Impl::mayMove(const std::vector<std::uint8_t> &set) const
{
    auto isSet = [&](int field) {
        return field >= 0 && set[std::size_t(field)] != 0;
    };
    if (filtered && !filter.isEmpty() && (filter.field < 0 || isSet(filter.field)))
        return true;
    if (indexField >= 0)
        return isSet(indexField);
    if (indexFieldNames.isEmpty()) {
        for (const detail::OrderField &o : store->defaultOrder) {
            if (isSet(o.field))
                return true;
        }
    }
    // With an index name that was not resolved, rows stand by ordinal alone, which no field can
    // change.
    return false;
}

int ClientDataSet::Impl::keepInView(int oldPos, std::uint32_t index)
{
    // The position stays but the entry may change, as a logged edit stores the new version under a
    // new index.
    view[std::size_t(oldPos)] = index;
    return oldPos;
}

int ClientDataSet::Impl::placeInView(int oldPos, std::uint32_t index)
{
    // Keep the shown rows in order without sorting them all again: the posted row goes where it
    // would go after the others (stable), having left its old place (oldPos, -1 for a new row).
    const std::vector<Row> &rs = *rows();
    std::vector<std::uint32_t> &sv = view;
    auto less = [&](std::uint32_t x, std::uint32_t y) {
        return lessInOrder(rs[x], rs[y]);
    };
    const Row &posted = rs[index];
    const bool shownNow = posted.live() && passesFilter(posted);
    // Covers a new row and a row that no longer passes the filter; the latter just leaves the
    // view.
    if (oldPos < 0 || !shownNow) {
        if (oldPos >= 0)
            sv.erase(sv.begin() + oldPos);
        if (!shownNow)
            return -1;
        const auto it = std::upper_bound(sv.begin(), sv.end(), index, less);
        const int pos = int(it - sv.begin());
        sv.insert(it, index);
        return pos;
    }
    // An edited row stays shown: it keeps its place unless it now sorts before the row above it or
    // not before the row below it; then only the rows it passes move.
    const auto at = sv.begin() + oldPos;
    // The row moves up. With keys 10, 20, 30, 40 and the last one edited to 15, the search ends at
    // position 1, and the rotation gives 10, 15, 20, 30. The search range leaves out the edited
    // entry, since the others are in order without it.
    if (oldPos > 0 && less(index, *(at - 1))) {
        const auto it = std::upper_bound(sv.begin(), at, index, less);
        std::rotate(it, at, at + 1);
        *it = index;
        return int(it - sv.begin());
    }
    // The row moves down. With 10, 20, 30, 40 and the first one edited to 35, the search ends at
    // position 3; the rows 20 and 30 move up by one and the edited row lands at position 2.
    if (at + 1 != sv.end() && !less(index, *(at + 1))) {
        const auto it = std::upper_bound(at + 1, sv.end(), index, less);
        std::rotate(at, at + 1, it);
        *(it - 1) = index;
        return int(it - 1 - sv.begin());
    }
    *at = index;
    return oldPos;
}

void ClientDataSet::Impl::cancel()
{
    if (state != DataSetState::Insert && state != DataSetState::Edit)
        return;
    // Children drop their pending records while the group they belong to is still the one they
    // show.
    for (auto &[name, child] : children)
        child->d->cancel();
    // The number goes back only if no other was taken since: with 7 taken and the counter still at
    // 8, it returns to 7, otherwise a gap remains.
    if (state == DataSetState::Insert && takenAutoInc != 0 && store->autoInc == takenAutoInc + 1)
        store->autoInc = takenAutoInc;
    takenAutoInc = 0;
    buffer.clear();
    editRow = -1;
    modified = false;
    // Starting an append set eof. The cursor itself was not moved by it, so eof remains only if
    // there is no current row.
    eof = shown().empty() || eof;
    if (cur >= 0)
        eof = false;
    setState(DataSetState::Browse);
    // Child tables must leave the group of the record given up. The state is Browse by now, so
    // they read the group from the current stored row again.
    scrolled();
}

void ClientDataSet::Impl::remove()
{
    checkActive();
    // A record still being inserted has nothing stored, so deleting it is the same as cancelling
    // it.
    if (state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state == DataSetState::Edit)
        cancel();
    const Row *row = currentRow();
    if (!row)
        throw DatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkWritable();
    std::vector<Row> &rs = *rows();
    const std::uint32_t index = shown()[std::size_t(cur)];
    const int pos = cur;
    // The entry is taken out of the view directly, which is why shown() had to be asked before it.
    view.erase(view.begin() + pos);
    if (logChanges && !master) {
        rs[index].state |= RowDeleted;
        logEntry(index + 1, 0, RowDeleted);
    } else if (store->changeLog.empty()) {
        // With no log to refer to it, the row is really erased, and indexes above it drop by one:
        // a view of 0, 3, 1, 2 that loses row 1 becomes 0, 2, 1.
        rs.erase(rs.begin() + index);
        for (std::uint32_t &v : view) {
            if (v > index)
                --v;
        }
    } else {
        rs[index].state = 32; // the log still numbers this slot
    }
    // The cursor keeps its position, which now holds the next row; after the last row was deleted
    // it goes to the one before, or to -1 when none is left.
    cur = std::min(pos, int(view.size()) - 1);
    bof = false;
    eof = view.empty();
    notifyRow(1, pos);
    scrolled();
}

// Settles a pending record before the cursor, order or filter changes. If post() throws, the
// caller's change does not happen and the record stays in edit.
void ClientDataSet::Impl::checkBrowseMode()
{
    if (state != DataSetState::Insert && state != DataSetState::Edit)
        return;
    if (modified)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------- Impl: notifications

void ClientDataSet::Impl::notifyReset()
{
    // While controls are disabled one flag stands for any number of changes, and EnableControls()
    // sends a single reset for them.
    if (disableCount > 0) {
        pendingReset = true;
        return;
    }
    emit q->dataReset();
}

// The kinds are 0 for inserted, 1 for removed and anything else for changed. row is a position in
// the view, not an index in the group.
void ClientDataSet::Impl::notifyRow(int kind, int row)
{
    if (disableCount > 0) {
        pendingReset = true;
        return;
    }
    switch (kind) {
    case 0:
        emit q->rowInserted(row);
        break;
    case 1:
        emit q->rowRemoved(row);
        break;
    default:
        if (heard(RowChangedNotice))
            emit q->rowChanged(row);
        break;
    }
}

// Dropped while controls are disabled, without a note of it, because EnableControls() announces
// the current row anyway.
void ClientDataSet::Impl::notifyCurrent()
{
    if (disableCount == 0 && heard(CurrentNotice))
        emit q->currentChanged(cur);
}

// The state changes even while controls are disabled; only the signals are held back.
void ClientDataSet::Impl::setState(DataSetState newState)
{
    state = newState;
    if (disableCount > 0)
        return;
    if (heard(StateNotice))
        emit q->stateChanged(newState);
    if (newState == DataSetState::Insert && heard(InsertNotice))
        emit q->insertStarted();
}

// Remembers which signals have a listener, so that setting fields or posting rows in a loop does
// not ask Qt again. connectNotify and disconnectNotify make it ask anew.
bool ClientDataSet::Impl::heard(Notice notice)
{
    if (!heardNoticesKnown) {
        const auto listened = [this](auto signal) {
            return q->isSignalConnected(QMetaMethod::fromSignal(signal));
        };
        heardNotices = (listened(&ClientDataSet::rowChanged) ? RowChangedNotice : 0u) |
                       (listened(&ClientDataSet::currentChanged) ? CurrentNotice : 0u) |
                       (listened(&ClientDataSet::stateChanged) ? StateNotice : 0u) |
                       (listened(&ClientDataSet::fieldChanged) ? FieldNotice : 0u) |
                       (listened(&ClientDataSet::insertStarted) ? InsertNotice : 0u);
        heardNoticesKnown = true;
    }
    return (heardNotices & notice) != 0;
}

// To be called once the cursor is final, as the children read the master's current row at once.
void ClientDataSet::Impl::scrolled()
{
    notifyCurrent();
    for (auto &[name, child] : children)
        child->d->masterMoved();
}

void ClientDataSet::Impl::masterMoved()
{
    if (!active)
        return;
    // An edit still open in a child is dropped here, not posted, because the group it was meant
    // for may no longer be the one shown.
    if (state == DataSetState::Insert || state == DataSetState::Edit) {
        buffer.clear();
        state = DataSetState::Browse;
    }
    restartView();
    scrolled();
}

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ClientDataSet::~ClientDataSet()
{
    // The children point into this table's store, so they are deleted while it still exists; the
    // member d goes only after this body.
    for (auto &[name, child] : d->children)
        delete child;
    d->children.clear();
}

// This list is a copy of the open store's definitions. CreateDataSet() builds a table from it, the
// loading calls hand it to the packet reader, and openOn() overwrites it with what the new store
// has.
FieldDefs &ClientDataSet::FieldDefsList()
{
    return d->defs;
}

const FieldDefs &ClientDataSet::FieldDefsList() const
{
    return d->defs;
}

void ClientDataSet::CreateDataSet()
{
    if (d->master)
        throw DatasetError(QStringLiteral("Operation not allowed on a nested dataset"));
    // The checks cut names and set flags on a copy, so a failure leaves the caller's definitions
    // untouched.
    FieldDefs defs = d->defs;
    if (defs.isEmpty())
        throw DatasetError(QStringLiteral("No fields defined. Cannot create dataset"));
    checkDefs(defs, 0);
    d->openOn(Store::create(defs));
}

void ClientDataSet::Open()
{
    if (d->active)
        return;
    // A child opens through its master. If the master is closed or lacks the field, the child
    // stays closed without an error.
    if (d->master)
        return d->master->d->bindChildren();
    // Only a file loaded with success is remembered. A table built by CreateDataSet() has nothing
    // to be opened from again once it is closed.
    if (d->lastFile.isEmpty())
        throw DatasetError(QStringLiteral("Missing data provider or data packet."));
    LoadFromFile(d->lastFile);
}

// A pending edit is lost here, not posted. The file name is kept, so Open() can load the same file
// again.
void ClientDataSet::Close()
{
    if (!d->active)
        return;
    d->closeQuietly();
    d->notifyReset();
    d->notifyCurrent();
    d->setState(DataSetState::Inactive);
}

bool ClientDataSet::Active() const
{
    return d->active;
}

DataSetState ClientDataSet::State() const
{
    return d->state;
}

int ClientDataSet::FieldCount() const
{
    return d->active ? int(d->store->defs.size()) : 0;
}

Field *ClientDataSet::Fields(int index) const
{
    Field *f = d->field(index);
    if (!f)
        throw DatasetError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return f;
}

// An unknown name gives position -1, which field() answers with nullptr, as it does for a closed
// table.
Field *ClientDataSet::FindField(const QString &name) const
{
    return d->field(d->findField(name));
}

Field *ClientDataSet::FieldByName(const QString &name) const
{
    Field *f = FindField(name);
    if (!f)
        throw DatasetError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

void ClientDataSet::First()
{
    d->checkActive();
    d->checkBrowseMode();
    // Read after the pending record is settled, since posting may itself move the cursor. If the
    // cursor does not change, the children keep their own position.
    const int old = d->cur;
    d->toFirst();
    if (old != d->cur)
        d->scrolled();
}

void ClientDataSet::Last()
{
    d->checkActive();
    d->checkBrowseMode();
    const int old = d->cur;
    d->cur = int(d->shown().size()) - 1;
    // eof is set although the cursor stands on the last row.
    d->eof = true;
    d->bof = d->cur < 0;
    if (old != d->cur)
        d->scrolled();
}

void ClientDataSet::Next()
{
    d->checkActive();
    d->checkBrowseMode();
    if (d->cur + 1 < int(d->shown().size())) {
        ++d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        // On the last row the cursor stays and only eof is set, so a loop of First, then Next
        // until Eof, meets each shown row once.
        d->eof = true;
    }
}

void ClientDataSet::Prior()
{
    d->checkActive();
    d->checkBrowseMode();
    if (d->cur > 0) {
        --d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->bof = true;
    }
}

bool ClientDataSet::Eof() const
{
    // A closed table counts as being at both ends, so loops over it stop at once.
    return !d->active || d->eof;
}

bool ClientDataSet::Bof() const
{
    return !d->active || d->bof;
}

// Counts from 1, with 0 for closed or empty. A record being appended counts as one past the last;
// an inserted one has the number of the row it was started on.
int ClientDataSet::RecNo() const
{
    if (!d->active)
        return 0;
    if (d->state == DataSetState::Insert && d->appending)
        return int(d->shown().size()) + 1;
    return d->cur + 1;
}

void ClientDataSet::SetRecNo(int recNo)
{
    d->checkActive();
    d->checkBrowseMode();
    const int count = int(d->shown().size());
    if (count == 0)
        return;
    // Numbers out of range are clamped: with 3 rows, 0 goes to the first and 9 to the last.
    const int target = std::clamp(recNo, 1, count) - 1;
    d->bof = d->eof = false;
    if (target != d->cur) {
        d->cur = target;
        d->scrolled();
    }
}

int ClientDataSet::RecordCount() const
{
    return d->active ? int(d->shown().size()) : 0;
}

// Reads stored rows by view position, from 0, without moving the cursor. A pending edit does not
// show here until it is posted, and positions out of range give Null.
Variant ClientDataSet::ValueAt(int row, int fieldIndex) const
{
    if (!d->active || fieldIndex < 0 || fieldIndex >= d->store->defs.size())
        return Variant::null();
    const auto &v = d->shown();
    if (row < 0 || std::size_t(row) >= v.size())
        return Variant::null();
    if (d->store->defs[fieldIndex].type == FieldType::DataSet)
        return Variant::null();
    const Row &r = (*d->rows())[v[std::size_t(row)]];
    return detail::decodeValue(d->layout(), d->store->defs[fieldIndex], r.data.get(), fieldIndex);
}

void ClientDataSet::Append()
{
    d->startEdit(true, true);
}

void ClientDataSet::Insert()
{
    d->startEdit(true, false);
}

void ClientDataSet::Edit()
{
    d->startEdit(false, false);
}

void ClientDataSet::Post()
{
    d->post();
}

void ClientDataSet::Cancel()
{
    d->cancel();
}

void ClientDataSet::Delete()
{
    d->remove();
}

void ClientDataSet::CheckBrowseMode()
{
    d->checkActive();
    d->checkBrowseMode();
}

QString ClientDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}

void ClientDataSet::SetIndexFieldNames(const QString &fieldName)
{
    if (d->active) {
        d->checkBrowseMode();
        // Checked before the name is stored, so an unknown field leaves the present order in
        // force. While the table is closed the name is taken unchecked.
        if (!fieldName.trimmed().isEmpty() && d->findField(fieldName.trimmed()) < 0)
            throw DatasetError(QStringLiteral("Field '%1' not found").arg(fieldName.trimmed()));
    }
    d->indexFieldNames = fieldName;
    if (!d->active)
        return;
    d->resolveIndexAndFilter();
    d->restartView();
    d->scrolled();
}

QString ClientDataSet::Filter() const
{
    return d->filterText;
}

void ClientDataSet::SetFilter(const QString &filter)
{
    const auto parsed = DataSetFilter::parse(filter);
    if (!parsed)
        throw DatasetError(QStringLiteral("Invalid filter expression: %1").arg(filter));
    if (d->active) {
        d->checkBrowseMode();
        if (!parsed->isEmpty() && d->findField(parsed->fieldName()) < 0)
            throw DatasetError(QStringLiteral("Field '%1' not found").arg(parsed->fieldName()));
    }
    d->filterText = filter;
    d->filter = *parsed;
    if (!d->active)
        return;
    d->resolveIndexAndFilter();
    // A filter that is not switched on is only stored; SetFiltered() applies it later.
    if (d->filtered) {
        d->restartView();
        d->scrolled();
    }
}

bool ClientDataSet::Filtered() const
{
    return d->filtered;
}

void ClientDataSet::SetFiltered(bool on)
{
    if (on == d->filtered)
        return;
    // The pending record is settled under the old filter, which the present view was built with.
    if (d->active)
        d->checkBrowseMode();
    d->filtered = on;
    if (!d->active)
        return;
    d->restartView();
    d->scrolled();
}

// Checks the form of the expression only; its fields are looked up in AggregateValue(), so
// aggregates can be added before the table is open. A name already in use gets the new expression.
void ClientDataSet::AddAggregate(const QString &name, const QString &expression)
{
    QString a;
    QString b;
    if (!parseAggregate(expression, a, b))
        throw DatasetError(QStringLiteral("Invalid aggregate expression: %1").arg(expression));
    for (AggregateDef &agg : d->aggregates) {
        if (agg.name.compare(name, Qt::CaseInsensitive) == 0) {
            agg.expression = expression;
            return;
        }
    }
    d->aggregates.push_back({name, expression, -1, -1});
}

// Computed anew at each call over the shown rows, so the filter counts and a pending edit does
// not. The result is Null if no row contributes.
Variant ClientDataSet::AggregateValue(const QString &name) const
{
    const AggregateDef *agg = nullptr;
    for (const AggregateDef &a : d->aggregates) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            agg = &a;
    }
    if (!agg)
        throw DatasetError(QStringLiteral("Aggregate '%1' not found").arg(name));
    if (!d->active)
        return Variant::null();
    QString a;
    QString b;
    parseAggregate(agg->expression, a, b);
    const int fa = d->findField(a);
    const int fb = b.isEmpty() ? -1 : d->findField(b);
    if (fa < 0 || (!b.isEmpty() && fb < 0))
        throw DatasetError(QStringLiteral("Field '%1' not found").arg(fa < 0 ? a : b));
    const FieldDefs &defs = d->store->defs;
    const auto &v = d->shown();
    Variant total = Variant::null();
    for (std::uint32_t index : v) {
        const Row &r = (*d->rows())[index];
        const Variant x = detail::decodeValue(d->layout(), defs[fa], r.data.get(), fa);
        if (x.isMissing())
            continue;
        Variant rowSum = x;
        if (fb >= 0) {
            const Variant y = detail::decodeValue(d->layout(), defs[fb], r.data.get(), fb);
            // A row that lacks either operand is left out whole: for SUM(a+b), the rows 1, 2 and
            // 5, Null give 3.
            if (y.isMissing())
                continue;
            rowSum = addValues(x, y);
        }
        total = addValues(total, rowSum);
    }
    return total;
}

void ClientDataSet::connectNotify(const QMetaMethod &)
{
    d->heardNoticesKnown = false;
}

void ClientDataSet::disconnectNotify(const QMetaMethod &)
{
    d->heardNoticesKnown = false;
}

void ClientDataSet::DisableControls()
{
    ++d->disableCount;
}

void ClientDataSet::EnableControls()
{
    // Calls nest by counting, and a surplus call is ignored so that the count cannot go below 0.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    // The reset goes first so that listeners have reloaded the rows before they are told the state
    // and the current position, which are sent whether or not they changed.
    if (d->pendingReset) {
        d->pendingReset = false;
        emit dataReset();
    }
    emit stateChanged(d->state);
    if (d->state == DataSetState::Insert)
        emit insertStarted();
    emit currentChanged(d->cur);
}

bool ClientDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

bool ClientDataSet::LogChanges() const
{
    return d->logChanges;
}

// Affects later changes only. Entries already logged stay, which is why remove() also looks at the
// log itself.
void ClientDataSet::SetLogChanges(bool on)
{
    d->logChanges = on;
}

int ClientDataSet::ChangeCount() const
{
    return d->active ? int(d->store->changeLog.size() / 3) : 0;
}

// Makes the present rows the base version: dead versions go, marks and log are cleared. Rows
// change their index here, so the view has to be built again, but the same rows show in the same
// order and cur still fits.
void ClientDataSet::MergeChangeLog()
{
    d->checkActive();
    d->checkBrowseMode();
    Store &s = *d->store;
    for (std::vector<Row> &group : s.groups) {
        std::vector<Row> kept;
        kept.reserve(group.size());
        for (Row &r : group) {
            if (r.live())
                kept.push_back(std::move(r));
        }
        // Logged edits lie at the end of the vector with their old ordinal. With ordinals 1, 2, 3
        // and the second row edited, the live rows lie as 1, 3, 2 and are put back in order before
        // being numbered from 1.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Row &a, const Row &b) { return a.ordinal < b.ordinal; });
        std::uint32_t ordinal = 1;
        for (Row &r : kept) {
            r.state = 0;
            r.ordinal = ordinal++;
        }
        group = std::move(kept);
    }
    s.changeLog.clear();
    // The remembered end ordinals belong to the old numbering.
    s.ordinalEnd.clear();
    d->invalidateView();
}

QString ClientDataSet::XMLData()
{
    if (!d->active)
        return {};
    d->checkBrowseMode();
    return QString::fromUtf8(Data()).trimmed();
}

void ClientDataSet::SetXMLData(const QString &xml)
{
    QString text = xml;
    // The mark put in front takes three bytes in UTF-8 and counts towards the minimum size, so 19
    // plain ASCII characters just pass.
    if (text.size() >= 2 && text[0] != QChar(0xFEFF))
        text.prepend(QChar(0xFEFF));
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() < MinPacketSize)
        throw DatasetError(QStringLiteral("Invalid data packet"));
    SetData(bytes);
}

// Ends a pending edit first, by posting it if modified, so the packet holds what the user sees.
// The top level is written with its change log; a child goes out through a temporary store.
QByteArray ClientDataSet::Data()
{
    if (!d->active)
        return {};
    d->checkBrowseMode();
    if (!d->master)
        return detail::writePacket(*d->store);
    // A child table writes the current master row's rows.
    auto copy = d->store->cloneEmpty();
    copy->changeLog.clear();
    copy->groups.clear();
    std::vector<Row> group;
    if (const std::vector<Row> *rs = d->rows()) {
        for (const Row &r : *rs) {
            Row c;
            c.size = r.size;
            c.ordinal = r.ordinal;
            c.state = 0;
            c.data = detail::allocateRowBytes(r.size);
            std::memcpy(c.data.get(), r.data.get(), r.size);
            // Only live rows are kept, with their marks cleared and an empty log, so a child's
            // packet carries its present rows without their history.
            if (r.live())
                group.push_back(std::move(c));
        }
    }
    copy->groups.push_back(std::move(group));
    // Nested levels below are shared, not copied: the writer only reads them.
    for (std::size_t i = 0; i < copy->children.size(); ++i) {
        // The groups below are rebuilt in full and in the same order, including those of other
        // rows, because the copied row bytes refer to them by number.
        copy->children[i]->groups.clear();
        for (const auto &g : d->store->children[i]->groups) {
            std::vector<Row> cg;
            for (const Row &r : g) {
                Row c;
                c.size = r.size;
                c.ordinal = r.ordinal;
                c.state = r.state;
                c.data = detail::allocateRowBytes(r.size);
                std::memcpy(c.data.get(), r.data.get(), r.size);
                cg.push_back(std::move(c));
            }
            copy->children[i]->groups.push_back(std::move(cg));
        }
    }
    return detail::writePacket(*copy);
}

void ClientDataSet::SetData(const QByteArray &packet)
{
    if (d->master)
        throw DatasetError(QStringLiteral("Operation not allowed on a nested dataset"));
    if (packet.size() < MinPacketSize)
        throw DatasetError(QStringLiteral("Invalid data packet"));
    // The old table is closed before the packet is read, so an unreadable packet leaves it closed,
    // with its former definitions.
    const FieldDefs previous = d->defs;
    Close();
    std::unique_ptr<Store> store;
    try {
        store = detail::readPacket(packet, &previous);
    } catch (...) {
        d->defs = previous;
        throw;
    }
    d->openOn(std::move(store));
}

void ClientDataSet::SetDataVariant(const Variant &packet)
{
    // A missing value closes the table. Bytes are taken as a packet as they are, anything else as
    // its XML text.
    if (packet.isMissing()) {
        Close();
        return;
    }
    if (packet.type() == VarType::Bytes)
        SetData(packet.toBytes());
    else
        SetXMLData(packet.toText());
}

void ClientDataSet::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(fileName, file.errorString());
    // The file is read before the table is closed, so one that cannot be opened leaves the present
    // rows in place. An unreadable packet leaves the table closed.
    const QByteArray bytes = file.readAll();
    file.close();
    if (d->master)
        throw DatasetError(QStringLiteral("Operation not allowed on a nested dataset"));
    const FieldDefs previous = d->defs;
    Close();
    try {
        d->openOn(detail::readPacket(bytes, &previous));
    } catch (const DatasetError &error) {
        // The packet's own message says what is wrong but not where.
        throw DatasetError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, error.Message()),
            error.ErrorCode());
    }
    d->lastFile = fileName;
}

void ClientDataSet::LoadFromFile(PacketFile &&file)
{
    // m_opened tells the two failures apart, as in the other overload: a file that could not be
    // opened leaves the table as it is, while one with a bad packet closes it before the error is
    // raised.
    if (file.m_opened) {
        if (d->master)
            throw DatasetError(QStringLiteral("Operation not allowed on a nested dataset"));
        Close();
    }
    if (file.m_error)
        std::rethrow_exception(file.m_error);
    // The store is moved out, so a PacketFile serves for one load.
    d->openOn(std::move(file.m_store));
    d->lastFile = file.m_fileName;
}

// Reads and parses without touching a dataset. Errors are not thrown here but kept in the result,
// and LoadFromFile() raises them when the packet is used.
PacketFile PacketFile::Read(const QString &fileName)
{
    PacketFile packet;
    packet.m_fileName = fileName;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw FileOpenError(fileName, file.errorString());
        const QByteArray bytes = file.readAll();
        file.close();
        packet.m_opened = true;
        try {
            packet.m_store = detail::readPacket(bytes);
        } catch (const DatasetError &error) {
            // This throw is caught by the outer handler as well, so the message with the file name
            // is what gets kept.
            throw DatasetError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, error.Message()),
                error.ErrorCode());
        }
    } catch (...) {
        packet.m_error = std::current_exception();
    }
    return packet;
}

// Defined here, where Store is a complete type, as destroying or replacing an owned Store
// requires.
PacketFile::PacketFile() = default;
PacketFile::PacketFile(PacketFile &&) noexcept = default;
PacketFile &PacketFile::operator=(PacketFile &&) noexcept = default;
PacketFile::~PacketFile() = default;

void ClientDataSet::SaveToFile(const QString &fileName)
{
    d->checkActive();
    // The packet is built before the file is opened and truncated, so a failure in building it
    // leaves the old file intact.
    const QByteArray bytes = Data();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileOpenError(fileName, file.errorString());
    if (file.write(bytes) != bytes.size())
        throw FileOpenError(fileName, file.errorString());
}

// Gives the master's field that holds this table's rows, or nullptr for a top-level or closed
// table.
Field *ClientDataSet::DataSetField() const
{
    if (!d->master || !d->active)
        return nullptr;
    return d->master->d->field(d->masterField);
}

} // namespace plat
