/*
 * Turns a header record and its lines, built in memory, into stored rows. The constructor derives
 * the SQL and the column positions from the record sets; save then runs them in one transaction:
 * it completes a copy of the header with company details, number and dates, inserts it, and
 * inserts the lines under the key that the header received. The writer keeps references to the
 * document type and both record sets, which must outlive it.
 */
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

// The order of this table ties three things together: the columns of the company SELECT, the
// positions in m_companyDetailColumns and the loop in save that pairs them by index. The delivery
// fields starting with D read the same company columns again.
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

bool numberTaken(SqliteDb &db, const QString &sql, const QString &docNo)
{
    StatementUse st = db.cached(sql);
    st->bind(1, docNo);
    return st->step();
}

// The next free number of the type, counted on in SY_DOCNO.
QString nextNumber(SqliteDb &db, const DocumentType &type, const QString &numberTakenSql)
{
    // A type without a row in SY_DOCNO starts at 1.
    std::int64_t next = 1;
    {
        Statement st(db, QStringLiteral("SELECT NextNumber FROM SY_DOCNO WHERE DocType = ?1"));
        st.bind(1, type.name);
        if (st.step())
            next = st.int64(0);
    }
    QString docNo;
    // Skips numbers that documents already use, for instance ones entered by hand. With the
    // counter at 7 and IV-00007 taken, it returns IV-00008 and stores 9.
    do {
        // Five digits is a minimum: 123 gives 00123, while 100000 keeps all its six digits.
        docNo = type.numberPrefix + QStringLiteral("%1").arg(next++, 5, 10, QLatin1Char('0'));
    } while (numberTaken(db, numberTakenSql, docNo));
    // Creates the counter's row on first use and updates it later. It runs inside the transaction
    // of save, so the counter moves only together with the document.
    Statement update(
        db, QStringLiteral("INSERT INTO SY_DOCNO (DocType, NextNumber) VALUES (?1, ?2) "
                           "ON CONFLICT (DocType) DO UPDATE SET NextNumber = excluded.NextNumber"));
    update.bind(1, type.name);
    update.bind(2, next);
    update.step();
    return docNo;
}

} // namespace

// Builds the INSERT from the record set's columns without the key, which SQLite assigns. The key
// column must be given in upper case, as it is compared with upper-cased names.
DocumentWriter::Insert DocumentWriter::insertOf(const QString &table, const RecordSet &set,
                                                const QString &keyColumn)
{
    Insert insert;
    QStringList names;
    QStringList placeholders;
    const QList<Column> &all = set.columns();
    for (int i = 0; i < all.size(); ++i) {
        const QString upper = all[i].name.toUpper();
        if (upper == keyColumn)
            continue;
        // These positions count from 0, the placeholders from 1. For columns DTLKEY, DOCKEY, SEQ
        // the key is skipped, DOCKEY gets position 0 and ?1, and SEQ gets position 1 and ?2. In a
        // header DOCKEY is the key itself, so headerKey stays -1.
        if (upper == QLatin1String("DOCKEY"))
            insert.headerKey = int(insert.columns.size());
        else if (upper == QLatin1String("SEQ"))
            insert.sequence = int(insert.columns.size());
        insert.columns.append(i);
        names.append(all[i].name);
        placeholders.append(QStringLiteral("?%1").arg(insert.columns.size()));
    }
    insert.sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    return insert;
}

DocumentWriter::DocumentWriter(const DocumentType &type, const RecordSet &header,
                               const RecordSet &lines)
    : m_type(type), m_header(header), m_lines(lines),
      m_headerInsert(insertOf(type.name, header, QStringLiteral("DOCKEY"))),
      m_lineInsert(insertOf(type.lineTable(), lines, QStringLiteral("DTLKEY"))),
      m_code(header.columnIndex(QStringLiteral("CODE"))),
      m_docNo(header.columnIndex(QStringLiteral("DOCNO"))),
      m_docDate(header.columnIndex(QStringLiteral("DOCDATE"))),
      m_postDate(header.columnIndex(QStringLiteral("POSTDATE"))),
      m_companySql(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?1")
                       .arg(companyColumns(), type.companyTable)),
      m_numberTakenSql(QStringLiteral("SELECT 1 FROM %1 WHERE DOCNO = ?1").arg(type.name))
{
    // One entry per company detail, even for a header that lacks the column, so that the indexes
    // stay in step with the SELECT.
    for (const CompanyDetail &d : CompanyDetails)
        m_companyDetailColumns.append(header.columnIndex(QLatin1String(d.headerColumn)));
}

SavedDocument DocumentWriter::save(SqliteDb &db) const
{
    if (m_header.records().size() != 1)
        throw plat::AutomationError(
            QStringLiteral("There is no new %1 document to save (call New first)")
                .arg(m_type.name));
    // Works on a copy: the values filled in below do not reach the record set, which still shows
    // what the caller set if saving fails.
    RecordSet::Record record = m_header.records().first();

    // Begun before the number is looked up, so that the counter, the header and the lines are
    // stored together or not at all.
    Transaction transaction(db);

    // The company's details for the header fields the caller did not set.
    const QString code = record.values[m_code].toText();
    if (code.trimmed().isEmpty())
        throw plat::AutomationError(
            QStringLiteral("The %1 document has no company code").arg(m_type.name));
    {
        StatementUse st = db.cached(m_companySql);
        st->bind(1, code);
        if (!st->step())
            throw plat::AutomationError(QStringLiteral("Company code '%1' does not exist in %2")
                                            .arg(code, m_type.companyTable));
        for (int i = 0; i < m_companyDetailColumns.size(); ++i) {
            const int column = m_companyDetailColumns[i];
            // The assigned bit decides, not the value: a field the caller deliberately set to
            // blank is not overwritten with the company's.
            if (column >= 0 && !record.assigned.testBit(column))
                record.values[column] =
                    st->isNull(i) ? plat::Variant::null() : plat::Variant(st->text(i));
        }
    }

    SavedDocument saved;
    saved.docNo = record.values[m_docNo].toText();
    // A number is drawn when none was set or the one set is blank. A number the caller chose does
    // not move the counter; nextNumber steps over it when it gets there.
    if (!record.assigned.testBit(m_docNo) || saved.docNo.trimmed().isEmpty()) {
        saved.docNo = nextNumber(db, m_type, m_numberTakenSql);
        record.values[m_docNo] = saved.docNo;
    } else if (numberTaken(db, m_numberTakenSql, saved.docNo)) {
        throw plat::AutomationError(QStringLiteral("Document number '%1' already exists in %2")
                                        .arg(saved.docNo, m_type.name));
    }

    // A document always has a date; the posting date follows it when not given.
    if (record.values[m_docDate].isNull())
        record.values[m_docDate] = QDate::currentDate();
    // Has to follow the step above, so that a document without either date gets today for both.
    if (record.values[m_postDate].isNull())
        record.values[m_postDate] = record.values[m_docDate];

    {
        StatementUse st = db.cached(m_headerInsert.sql);
        for (int i = 0; i < m_headerInsert.columns.size(); ++i)
            st->bindVariant(i + 1, record.values[m_headerInsert.columns[i]]);
        st->step();
        // Read before any line is inserted, since each further insert replaces the last row id.
        saved.docKey = db.lastInsertRowId();
    }

    StatementUse st = db.cached(m_lineInsert.sql);
    std::int64_t position = 0;
    for (const RecordSet::Record &line : m_lines.records()) {
        ++position;
        // The one line statement serves every line, and SQLite accepts new bindings only after a
        // reset.
        st->reset();
        for (int i = 0; i < m_lineInsert.columns.size(); ++i) {
            const plat::Variant &value = line.values[m_lineInsert.columns[i]];
            // The line's own DOCKEY value is ignored, so a line cannot end up under another
            // document.
            if (i == m_lineInsert.headerKey)
                st->bind(i + 1, saved.docKey);
            else if (i == m_lineInsert.sequence && value.isNull())
                st->bind(i + 1, position);
            else
                st->bindVariant(i + 1, value);
        }
        st->step();
    }
    transaction.commit();
    return saved;
}

} // namespace vantora
