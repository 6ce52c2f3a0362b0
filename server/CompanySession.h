#pragma once

#include "server/ColumnType.h"
#include "server/QueryStatements.h"
#include "server/SqliteDb.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace vantora {

// The connections to one company database: a read-only connection that runs queries only, and a
// writing one opened when first needed.
class CompanySession
{
public:
    explicit CompanySession(const QString &databasePath);

    const QString &path() const { return m_path; }
    const SqliteDb &reader() const { return *m_reader; }
    // The queries of DBManager.Execute, kept prepared on the read-only connection.
    QueryStatements &queries() { return *m_queries; }
    // The company's name from its profile; empty when the profile has no row.
    QString companyName() const;
    SqliteDb &writer();
    // Adds the indexes that a database made by an earlier version lacks. A database that cannot
    // be written now (read-only, or held by another program) is left as it is: it only reads more
    // slowly.
    void addMissingIndexes();
    // Columns of a table in the order of its definition, with their declared types.
    const QList<Column> &tableColumns(const QString &table);

private:
    QString m_path;
    // The writer is closed last: the last connection to close folds the write-ahead log into the
    // database, which a read-only one cannot do.
    std::unique_ptr<SqliteDb> m_writer;
    std::unique_ptr<SqliteDb> m_reader;
    // Kept statements go before their connection.
    std::unique_ptr<QueryStatements> m_queries;
    QHash<QString, QList<Column>> m_columns;
    QStringList m_lackingIndexes;
};

} // namespace vantora
