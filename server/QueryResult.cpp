/*
 * Collects all rows of one reading query in memory, together with the columns that say how each
 * value is read. One way prepares a statement for this run alone and frees it afterwards; the
 * other borrows a kept statement and hands it back reset. Either result can then be turned into a
 * packet.
 */
#include "server/QueryResult.h"

#include "server/QueryStatements.h"
#include "server/ResultPacket.h"
#include "server/SqliteDb.h"

#include <sqlite3.h>

namespace vantora {

namespace {

struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

} // namespace

QueryResult QueryResult::run(const SqliteDb &db, const QString &sql)
{
    // The guard finalizes the statement on every way out, also when a step or a conversion throws.
    const StatementGuard guard{QueryStatements::prepareQuery(db, sql)};
    QueryResult result;
    result.columns = QueryStatements::columnsOf(guard.stmt);
    const int count = int(result.columns.size());
    for (;;) {
        const int rc = sqlite3_step(guard.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            db.fail(QString());
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(readColumn(guard.stmt, i, result.columns[i].type));
        result.rows.append(std::move(row));
    }
    return result;
}

QueryResult QueryResult::run(QueryStatements &statements, const QString &sql)
{
    QueryStatements::Run run = statements.run(sql);
    QueryResult result;
    // A query without rows still gets its columns, as they are read whether or not this step finds
    // a row.
    bool hasRow = run.step();
    // The columns are read after the first step: a schema change since the statement was kept
    // shows there.
    result.columns = run.columns();
    const int count = int(result.columns.size());
    // The first row is already there, so each row is read before the next step replaces it.
    for (; hasRow; hasRow = run.step()) {
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(readColumn(run.handle(), i, result.columns[i].type));
        result.rows.append(std::move(row));
    }
    return result;
}

QByteArray QueryResult::toPacket() const
{
    return resultPacket(columns, rows);
}

} // namespace vantora
