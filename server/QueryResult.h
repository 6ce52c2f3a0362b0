#pragma once

#include "server/ColumnType.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vantora {

class QueryStatements;
class SqliteDb;

// The rows of one query with its columns' names and declared types.
struct QueryResult
{
    QList<Column> columns;
    QList<Row> rows;

    // Runs exactly one statement that returns rows without writing: a second statement, a
    // writing one or an empty text is refused with a clear error.
    static QueryResult run(const SqliteDb &db, const QString &sql);
    // The same through the statements kept for the connection.
    static QueryResult run(QueryStatements &statements, const QString &sql);

    // The rows as an XML data packet (UTF-8 bytes) whose fields follow the columns' types.
    QByteArray toPacket() const;
};

} // namespace vantora
