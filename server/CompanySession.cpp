/*
 * Opens a company database for reading, checks that it is one, and only then limits that
 * connection to queries. The writing connection is opened by the first call of writer(), which
 * addMissingIndexes and tableColumns also go through. Column lists are kept for the life of the
 * session once read.
 */
#include "server/CompanySession.h"

#include "platform/automation/AutomationError.h"
#include "server/Schema.h"

#include <sqlite3.h>

namespace vantora {

CompanySession::CompanySession(const QString &databasePath) : m_path(databasePath)
{
    m_reader = std::make_unique<SqliteDb>(databasePath, SqliteDb::Mode::ReadOnly);
    if (!isCompanyDatabase(*m_reader))
        throw plat::AutomationError(
            QStringLiteral("\"%1\" is no Vantora Books company database").arg(databasePath));
    // Read before the connection is held to queries, which cannot look at the schema's pragmas.
    m_lackingIndexes = tablesLackingIndexes(*m_reader);
    m_reader->restrictToQueries();
    m_queries = std::make_unique<QueryStatements>(*m_reader);
}

QString CompanySession::companyName() const
{
    // The profile table may carry either name; SY_PROFILE wins when present.
    const QString table = m_reader->tableExists(QStringLiteral("SY_PROFILE"))
                              ? QStringLiteral("SY_PROFILE")
                              : QStringLiteral("PROFILE");
    Statement st(*m_reader, QStringLiteral("SELECT CompanyName FROM %1").arg(table));
    return st.step() ? st.text(0) : QString();
}

SqliteDb &CompanySession::writer()
{
    if (!m_writer)
        m_writer = std::make_unique<SqliteDb>(m_path, SqliteDb::Mode::ReadWrite);
    return *m_writer;
}

void CompanySession::addMissingIndexes()
{
    if (m_lackingIndexes.isEmpty())
        return;
    try {
        addIndexes(writer(), m_lackingIndexes);
        m_lackingIndexes.clear();
    } catch (const plat::AutomationError &) {
        // The low byte of an extended code is the primary one: 517 & 0xff is 5, SQLITE_BUSY. If
        // the writer could not even be opened, the code is 0 and the error goes on to the caller.
        const int code = m_writer ? sqlite3_extended_errcode(m_writer->handle()) & 0xff : 0;
        if (code != SQLITE_READONLY && code != SQLITE_BUSY && code != SQLITE_LOCKED)
            throw;
    }
}

const QList<Column> &CompanySession::tableColumns(const QString &table)
{
    const QString key = table.toUpper();
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return *it;
    Statement st(writer(), QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    st.bind(1, table);
    QList<Column> columns;
    while (st.step())
        columns.append({st.text(0), ColumnType::fromDeclaration(st.text(1))});
    if (columns.isEmpty())
        throw plat::AutomationError(QStringLiteral("Table '%1' not found").arg(table));
    return *m_columns.insert(key, columns);
}

} // namespace vantora
