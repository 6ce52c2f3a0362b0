#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace vantora {

class RecordSet;
class SqliteDb;
struct DocumentType;

struct SavedDocument
{
    std::int64_t docKey = 0;
    QString docNo;
};

// Stores the document being built in a business object's header and line record sets as a new
// document, in one transaction: new keys, the next number of the type when DOCNO was not set, the
// company's own details for the fields that were not set. A duplicate number, a company code that
// is not in the company table or any failure stores nothing.
//
// The record sets keep the columns they were made with, so the statements' texts and the columns
// each one takes are worked out once, when the writer is made, not for every document.
class DocumentWriter
{
public:
    DocumentWriter(const DocumentType &type, const RecordSet &header, const RecordSet &lines);

    SavedDocument save(SqliteDb &db) const;

private:
    // One INSERT of a record set's rows into a table, the key column left to SQLite.
    struct Insert
    {
        QString sql;
        QList<int> columns; // positions in the record set, in the statement's order
        int headerKey = -1; // statement position of DOCKEY, which takes the header's new key
        int sequence = -1;  // statement position of SEQ, which counts the lines when not set
    };
    static Insert insertOf(const QString &table, const RecordSet &set, const QString &keyColumn);

    const DocumentType &m_type;
    const RecordSet &m_header;
    const RecordSet &m_lines;
    Insert m_headerInsert;
    Insert m_lineInsert;
    int m_code;
    int m_docNo;
    int m_docDate;
    int m_postDate;
    QList<int> m_companyDetailColumns; // header column of each company detail, or -1
    QString m_companySql;
    QString m_numberTakenSql;
};

} // namespace vantora
