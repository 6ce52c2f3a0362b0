#include "server/DocumentWriter.h"

#include "platform/automation/AutomationError.h"
#include "server/DocumentTypes.h"
#include "server/RecordSet.h"
#include "server/SqliteDb.h"

#include <QDate>
#include <QStringList>

namespace vantora {

namespace {

// Header fields that the company record fills when the caller did not set them.
struct CompanyDetail
{
    const char *headerColumn;
    const char *companyColumn;
};

constexpr CompanyDetail CompanyDetails[] = {
    {"COMPANYNAME", "CompanyName"},
    {"ADDRESS1", "Address1"},
    {"ADDRESS2", "Address2"},
    {"ADDRESS3", "Address3"},
    {"ADDRESS4", "Address4"},
    {"PHONE1", "Phone1"},
    {"FAX1", "Fax1"},
    {"ATTENTION", "Attention"},
    {"AREA", "Area"},
    {"AGENT", "Agent"},
    {"TERMS", "Terms"},
    {"CURRENCYCODE", "CurrencyCode"},
    {"DADDRESS1", "Address1"},
    {"DADDRESS2", "Address2"},
    {"DADDRESS3", "Address3"},
    {"DADDRESS4", "Address4"},
    {"DATTENTION", "Attention"},
    {"DPHONE1", "Phone1"},
    {"DFAX1", "Fax1"},
};

QString companyColumns()
{
    QStringList names;
    for (const CompanyDetail &d : CompanyDetails)
        names.append(QLatin1String(d.companyColumn));
    return names.join(QStringLiteral(", "));
}

void fillFromCompany(SqliteDb &db, const DocumentType &type, const RecordSet &header,
                     RecordSet::Record &record)
{
    const int codeIndex = header.columnIndex(QStringLiteral("CODE"));
    const QString code = record.values[codeIndex].toText();
    if (code.trimmed().isEmpty())
        throw plat::AutomationError(
            QStringLiteral("The %1 document has no company code").arg(type.name));
    StatementUse st = db.cached(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?1")
                                    .arg(companyColumns(), type.companyTable));
    st->bind(1, code);
    if (!st->step())
        throw plat::AutomationError(
            QStringLiteral("Company code '%1' does not exist in %2").arg(code, type.companyTable));
    int i = 0;
    for (const CompanyDetail &d : CompanyDetails) {
        const int column = header.columnIndex(QLatin1String(d.headerColumn));
        if (column >= 0 && !record.assigned.testBit(column))
            record.values[column] =
                st->isNull(i) ? plat::Variant::null() : plat::Variant(st->text(i));
        ++i;
    }
}

bool numberTaken(SqliteDb &db, const DocumentType &type, const QString &docNo)
{
    StatementUse st = db.cached(QStringLiteral("SELECT 1 FROM %1 WHERE DOCNO = ?1").arg(type.name));
    st->bind(1, docNo);
    return st->step();
}

// The next free number of the type, counted on in SY_DOCNO.
QString nextNumber(SqliteDb &db, const DocumentType &type)
{
    std::int64_t next = 1;
    {
        Statement st(db, QStringLiteral("SELECT NextNumber FROM SY_DOCNO WHERE DocType = ?1"));
        st.bind(1, type.name);
        if (st.step())
            next = st.int64(0);
    }
    QString docNo;
    do {
        docNo = type.numberPrefix + QStringLiteral("%1").arg(next++, 5, 10, QLatin1Char('0'));
    } while (numberTaken(db, type, docNo));
    Statement update(
        db, QStringLiteral("INSERT INTO SY_DOCNO (DocType, NextNumber) VALUES (?1, ?2) "
                           "ON CONFLICT (DocType) DO UPDATE SET NextNumber = excluded.NextNumber"));
    update.bind(1, type.name);
    update.bind(2, next);
    update.step();
    return docNo;
}

// Inserts rows of one record set into one table, leaving out the key column so that SQLite
// gives a new one; every row has the same columns, so one kept statement serves them all.
class RecordInserter
{
public:
    RecordInserter(SqliteDb &db, const QString &table, const RecordSet &set,
                   const QString &keyColumn)
        : m_db(db), m_statement(db.cached(insertSql(table, set, keyColumn, m_columns, m_names)))
    {
    }

    std::int64_t insert(const Row &values, const QHash<QString, plat::Variant> &overrides = {})
    {
        m_statement->reset();
        for (int i = 0; i < m_columns.size(); ++i) {
            const auto override = overrides.constFind(m_names[i]);
            m_statement->bindVariant(i + 1, override != overrides.cend() ? *override
                                                                         : values[m_columns[i]]);
        }
        m_statement->step();
        return m_db.lastInsertRowId();
    }

private:
    static QString insertSql(const QString &table, const RecordSet &set, const QString &keyColumn,
                             QList<int> &columns, QStringList &upperNames)
    {
        QStringList names;
        QStringList placeholders;
        const QList<Column> &all = set.columns();
        for (int i = 0; i < all.size(); ++i) {
            const QString upper = all[i].name.toUpper();
            if (upper == keyColumn)
                continue;
            columns.append(i);
            upperNames.append(upper);
            names.append(all[i].name);
            placeholders.append(QStringLiteral("?%1").arg(columns.size()));
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    }

    SqliteDb &m_db;
    QList<int> m_columns; // positions in the record set, in statement order
    QStringList m_names;  // their names in upper case, for the overrides
    StatementUse m_statement;
};

} // namespace

SavedDocument saveDocument(SqliteDb &db, const DocumentType &type, const RecordSet &header,
                           const RecordSet &lines)
{
    if (header.records().size() != 1)
        throw plat::AutomationError(
            QStringLiteral("There is no new %1 document to save (call New first)").arg(type.name));
    RecordSet::Record record = header.records().first();

    Transaction transaction(db);
    fillFromCompany(db, type, header, record);

    SavedDocument saved;
    const int docNoIndex = header.columnIndex(QStringLiteral("DOCNO"));
    saved.docNo = record.values[docNoIndex].toText();
    if (!record.assigned.testBit(docNoIndex) || saved.docNo.trimmed().isEmpty()) {
        saved.docNo = nextNumber(db, type);
        record.values[docNoIndex] = saved.docNo;
    } else if (numberTaken(db, type, saved.docNo)) {
        throw plat::AutomationError(QStringLiteral("Document number '%1' already exists in %2")
                                        .arg(saved.docNo, type.name));
    }

    // A document always has a date; the posting date follows it when not given.
    const int docDate = header.columnIndex(QStringLiteral("DOCDATE"));
    const int postDate = header.columnIndex(QStringLiteral("POSTDATE"));
    if (record.values[docDate].isNull())
        record.values[docDate] = QDate::currentDate();
    if (record.values[postDate].isNull())
        record.values[postDate] = record.values[docDate];

    saved.docKey =
        RecordInserter(db, type.name, header, QStringLiteral("DOCKEY")).insert(record.values);

    const int seqIndex = lines.columnIndex(QStringLiteral("SEQ"));
    std::int64_t position = 0;
    RecordInserter lineInserter(db, type.lineTable(), lines, QStringLiteral("DTLKEY"));
    for (const RecordSet::Record &line : lines.records()) {
        ++position;
        QHash<QString, plat::Variant> overrides{{QStringLiteral("DOCKEY"), saved.docKey}};
        if (seqIndex >= 0 && line.values[seqIndex].isNull())
            overrides.insert(QStringLiteral("SEQ"), position);
        lineInserter.insert(line.values, overrides);
    }
    transaction.commit();
    return saved;
}

} // namespace vantora
