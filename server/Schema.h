#pragma once

#include <QString>

namespace vantora {

class SqliteDb;

// Creates the tables of an empty company (masters, the twenty document types with their line
// tables, document numbering) and its profile row, in one transaction.
void createCompanySchema(SqliteDb &db, const QString &companyName, const QString &remark);

// Whether the connection holds a company database (it has a profile table).
bool isCompanyDatabase(const SqliteDb &db);

} // namespace vantora
