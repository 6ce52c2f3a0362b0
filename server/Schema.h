#pragma once

#include <QString>
#include <QStringList>

namespace vantora {

class SqliteDb;

// Creates the tables of an empty company (masters, the twenty document types with their line
// tables, document numbering) and its profile row, in one transaction.
void createCompanySchema(SqliteDb &db, const QString &companyName, const QString &remark);

// The document tables of a company database made before their indexes were added, which lack
// them; and adding them, in one transaction. Adding is a no-op for an index that exists.
QStringList tablesLackingIndexes(const SqliteDb &db);
void addIndexes(SqliteDb &db, const QStringList &tables);

// Whether the connection holds a company database (it has a profile table).
bool isCompanyDatabase(const SqliteDb &db);

} // namespace vantora
