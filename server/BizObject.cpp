/*
 * Implements business objects as one main record set plus detail sets, described by a
 * BizObjectLayout. For documents, New() prepares a record, the caller fills the sets reached
 * through DataSets(), and Save() hands them to the DocumentWriter and clears them. For stored
 * records, the caller sets the parameter DocKey and Open() loads the rows into the same sets.
 * Select() and FindKeyByRef() query the table directly and leave the sets alone. The company is
 * fetched anew in each call that needs it, so a call fails when the company can't be reached.
 */
#include "server/BizObject.h"

#include "platform/automation/AutomationError.h"
#include "server/CompanySession.h"
#include "server/DocumentTypes.h"
#include "server/DocumentWriter.h"
#include "server/QueryResult.h"

#include <QDate>

namespace vantora {

namespace {

class DataSetList : public plat::IServerDataSets
{
public:
    explicit DataSetList(QList<std::shared_ptr<RecordSet>> sets) : m_sets(std::move(sets)) {}

    // Compares names without regard to case and hands out the shared set itself, so what the
    // caller changes in it is what Save() later writes. An unknown name throws; null is never
    // returned.
    std::shared_ptr<plat::IServerDataSet> Find(const QString &name) override
    {
        for (const auto &set : m_sets)
            if (set->name().compare(name, Qt::CaseInsensitive) == 0)
                return set;
        throw plat::AutomationError(QStringLiteral("Dataset '%1' not found").arg(name));
    }

private:
    QList<std::shared_ptr<RecordSet>> m_sets;
};

class Param : public plat::IServerParam
{
public:
    plat::Variant Value() const override { return m_value; }
    void SetValue(const plat::Variant &value) override { m_value = value; }

private:
    plat::Variant m_value;
};

class ParamList : public plat::IServerParams
{
public:
    explicit ParamList(const QStringList &names)
    {
        // Names are stored in upper case and Find() converts its argument the same way, which
        // makes "DocKey" and "DOCKEY" the same parameter.
        for (const QString &name : names)
            m_params.insert(name.toUpper(), std::make_shared<Param>());
    }

    std::shared_ptr<plat::IServerParam> Find(const QString &name) override
    {
        const auto param = m_params.value(name.toUpper());
        if (!param)
            throw plat::AutomationError(QStringLiteral("Parameter '%1' not found").arg(name));
        return param;
    }

private:
    QHash<QString, std::shared_ptr<Param>> m_params;
};

} // namespace

// Values a new document and a new line start with, before the caller sets any: worked out once
// per record set, with today's date filled in for each new record.
class NewRecordValues
{
public:
    // Each branch must append exactly one value per column, because a value's position in m_values
    // is its column index.
    explicit NewRecordValues(const RecordSet &set)
    {
        for (const Column &c : set.columns()) {
            const QString n = c.name.toUpper();
            if (n == QLatin1String("DOCKEY") || n == QLatin1String("DTLKEY")) {
                m_values.append(std::int64_t(-1));
            } else if (n == QLatin1String("DOCDATE") || n == QLatin1String("POSTDATE")) {
                // The size before the append is the index of this column: with two values already
                // stored, 2 is noted and the null placeholder then lands at index 2.
                m_dates.append(int(m_values.size()));
                m_values.append(plat::Variant::null());
            } else if (n == QLatin1String("CURRENCYRATE")) {
                // The rate is brought to the column's own scale, so the default fits the scale
                // declared for that column.
                m_values.append(plat::Decimal(1, 0).rescaled(c.type.scale));
            } else if (n == QLatin1String("CANCELLED")) {
                m_values.append(QStringLiteral("F"));
            } else if (n == QLatin1String("TRANSFERABLE")) {
                m_values.append(QStringLiteral("T"));
            } else {
                m_values.append(plat::Variant::null());
            }
        }
    }

    // Works on a copy, so the template keeps its null dates. The clock is read once, which gives
    // all date columns of a record the same day even around midnight.
    Row today() const
    {
        Row row = m_values;
        if (!m_dates.isEmpty()) {
            const QDate today = QDate::currentDate();
            for (const int column : m_dates)
                row[column] = today;
        }
        return row;
    }

private:
    Row m_values;
    QList<int> m_dates;
};

// Document types are looked up first, then the two fixed tables; other names give nullopt. The
// last member decides what the object can do: a document type allows New() and Save(), while
// nullptr leaves only reading.
std::optional<BizObjectLayout> BizObjectLayout::find(const QString &name)
{
    if (const DocumentType *type = findDocumentType(name)) {
        return BizObjectLayout{
            type->name,
            type->name,
            QStringLiteral("DOCKEY"),
            {{QStringLiteral("cdsDocDetail"), type->lineTable(), QStringLiteral("DOCKEY")}},
            type};
    }
    if (name.compare(QLatin1String("ST_ITEM"), Qt::CaseInsensitive) == 0)
        return BizObjectLayout{
            QStringLiteral("ST_ITEM"),
            QStringLiteral("ST_ITEM"),
            QStringLiteral("Dockey"),
            {{QStringLiteral("cdsUOM"), QStringLiteral("ST_ITEM_UOM"), QStringLiteral("Dockey")}},
            nullptr};
    if (name.compare(QLatin1String("GL_Acc"), Qt::CaseInsensitive) == 0)
        return BizObjectLayout{QStringLiteral("GL_Acc"),
                               QStringLiteral("GL_ACC"),
                               QStringLiteral("Dockey"),
                               {},
                               nullptr};
    return std::nullopt;
}

BizObject::BizObject(CompanyAccess company, BizObjectLayout layout)
    : m_company(std::move(company)), m_layout(std::move(layout))
{
    const auto books = m_company();
    QList<std::shared_ptr<RecordSet>> all;
    m_main = std::make_shared<RecordSet>(QStringLiteral("MainDataSet"),
                                         books->tableColumns(m_layout.table));
    all.append(m_main);
    // m_details is filled in the order of the layout's details, and Open() relies on this when it
    // pairs them by index.
    for (const BizObjectLayout::Detail &detail : m_layout.details) {
        auto set =
            std::make_shared<RecordSet>(detail.dataSetName, books->tableColumns(detail.table));
        if (m_layout.document)
            set->setDefaults(NewRecordValues(*set).today());
        m_details.append(set);
        all.append(set);
    }
    if (m_layout.document) {
        m_newDocument = std::make_unique<NewRecordValues>(*m_main);
        // The writer is tied to these record sets once, and save() later gets only the connection.
        // The sets are therefore cleared and refilled, not replaced. Every document layout has one
        // detail, so first() has an element to return.
        m_writer =
            std::make_unique<DocumentWriter>(*m_layout.document, *m_main, *m_details.first());
    }
    m_dataSets = std::make_shared<DataSetList>(all);
    m_params = std::make_shared<ParamList>(QStringList{QStringLiteral("DocKey")});
}

BizObject::~BizObject() = default;

std::shared_ptr<plat::IServerDataSets> BizObject::DataSets()
{
    return m_dataSets;
}

void BizObject::requireDocumentType(const char *member) const
{
    if (!m_layout.document)
        throw plat::AutomationError(
            QStringLiteral("%1 does not support %2: only documents are created here")
                .arg(m_layout.name, member));
}

// Leaves all sets empty and switches editing for main and details together, so they can't differ
// in state.
void BizObject::resetDataSets(bool editable)
{
    m_main->clear();
    m_main->setEditable(editable);
    for (const auto &set : m_details) {
        set->clear();
        set->setEditable(editable);
    }
}

// Starts a document with one main record holding the defaults and no lines. Calling it again
// discards a document that was not saved yet.
void BizObject::New()
{
    requireDocumentType("New");
    // A document is begun only while the company can be reached, so none is built in vain.
    m_company();
    resetDataSets(true);
    m_main->appendRecord(m_newDocument->today());
    m_building = true;
}

void BizObject::Save()
{
    requireDocumentType("Save");
    if (!m_building)
        throw plat::AutomationError(
            QStringLiteral("There is no new %1 document to save (call New first)")
                .arg(m_layout.name));
    const auto company = m_company();
    // If this throws, the lines below are skipped: the sets keep their contents and m_building
    // stays true, so the caller can correct the document and call Save() again.
    m_writer->save(company->writer());
    // The stored document is done; the next one starts with New.
    resetDataSets(false);
    m_building = false;
}

void BizObject::Close()
{
    resetDataSets(false);
    m_building = false;
}

// Builds the statement from the pieces that aren't blank; the last three arguments are ignored. On
// ST_ITEM, blank fields with the condition "Dockey > 5" and no order give "SELECT * FROM ST_ITEM
// WHERE Dockey > 5".
QString BizObject::Select(const QString &fields, const QString &condition, const QString &order,
                          const QString &, const QString &, const QString &)
{
    QString sql =
        QStringLiteral("SELECT %1 FROM %2")
            .arg(fields.trimmed().isEmpty() ? QStringLiteral("*") : fields, m_layout.table);
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    // The pieces are joined into one statement and run like any query: one statement that only
    // reads, on the read-only connection.
    const auto company = m_company();
    return QString::fromUtf8(QueryResult::run(company->reader(), sql).toPacket());
}

// Returns the key of a row whose field equals the value, or null when no row matches. An unknown
// field throws, even if the value is missing. When several rows match, which one is taken is not
// defined, as the query sets no order.
plat::Variant BizObject::FindKeyByRef(const QString &fieldName, const plat::Variant &value)
{
    const auto company = m_company();
    const QList<Column> &columns = company->tableColumns(m_layout.table);
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const Column &c) {
        return c.name.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (column == columns.end())
        throw plat::AutomationError(QStringLiteral("Field '%1' not found").arg(fieldName));
    if (value.isMissing())
        return plat::Variant::null();
    // The column name comes from the table's own column list and not from the caller's text; the
    // value is bound as a parameter.
    Statement st(company->reader(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 LIMIT 1")
                                        .arg(m_layout.keyColumn, m_layout.table, column->name));
    st.bindVariant(1, value);
    if (!st.step())
        return plat::Variant::null();
    return st.int64(0);
}

std::shared_ptr<plat::IServerParams> BizObject::Params()
{
    return m_params;
}

// Checks the key and reads the main record before touching the sets, so an empty, invalid or
// unknown key leaves the present contents and an unsaved document as they were.
void BizObject::Open()
{
    const plat::Variant param = m_params->Find(QStringLiteral("DocKey"))->Value();
    if (param.isMissing() || param.toText().trimmed().isEmpty())
        throw plat::AutomationError(
            QStringLiteral("No record to open: the parameter DocKey is empty"));
    std::int64_t key = 0;
    try {
        key = param.toInt64();
    } catch (const plat::Exception &) {
        throw plat::AutomationError(
            QStringLiteral("No record to open: '%1' is no valid key").arg(param.toText()));
    }
    const auto company = m_company();
    const SqliteDb &db = company->reader();
    // The key is an integer by now and can go into the text directly: 42 on ST_ITEM gives "SELECT
    // * FROM ST_ITEM WHERE Dockey = 42".
    const QueryResult main = QueryResult::run(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                                                      .arg(m_layout.table, m_layout.keyColumn)
                                                      .arg(key));
    if (main.rows.isEmpty())
        throw plat::AutomationError(
            QStringLiteral("%1 has no record with the key %2").arg(m_layout.name).arg(key));
    // From here on the old contents are gone, including a document begun with New(). The reset
    // must precede setRows(), since it clears the sets.
    resetDataSets(false);
    m_building = false;
    m_main->setRows(main.rows);
    for (int i = 0; i < m_details.size(); ++i) {
        const BizObjectLayout::Detail &detail = m_layout.details[i];
        // Lines are fetched by the same key through the link column and sorted by the detail
        // table's first column. A layout without details, such as GL_Acc, skips this loop.
        const QueryResult lines =
            QueryResult::run(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = %3 ORDER BY 1")
                                     .arg(detail.table, detail.linkColumn)
                                     .arg(key));
        m_details[i]->setRows(lines.rows);
    }
}

} // namespace vantora
