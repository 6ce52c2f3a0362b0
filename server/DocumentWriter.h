#pragma once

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

// Stores the document being built (its header record and its line records) as a new document,
// in one transaction: new keys, the next number of the type when DOCNO was not set, the
// company's own details for the fields that were not set. A duplicate number, a company code
// that is not in the company table or any failure stores nothing.
SavedDocument saveDocument(SqliteDb &db, const DocumentType &type, const RecordSet &header,
                           const RecordSet &lines);

} // namespace vantora
