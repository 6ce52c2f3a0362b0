/*
 * Prepares, checks and keeps reading statements. A list ordered by last use owns them, and a hash
 * from the exact text to the list position finds them; both must change together. A run borrows
 * the entry at the front, steps its statement and resets it at the end. The connection must
 * outlive this object, whose destructor finalizes what is kept.
 */
#include "server/QueryStatements.h"

#include "platform/automation/AutomationError.h"
#include "server/SqliteDb.h"

#include <sqlite3.h>

namespace vantora {

namespace {

// Frees a statement unless it is released.
struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
    sqlite3_stmt *release() { return std::exchange(stmt, nullptr); }
};

bool onlyBlanksAndSemicolons(const char *tail)
{
    for (; *tail; ++tail)
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    return true;
}

// Refuses a second statement; a tail of blanks, semicolons and comments is allowed.
void checkSingleStatement(const SqliteDb &db, const char *tail)
{
    // The common tails are settled here without asking SQLite to parse them.
    if (onlyBlanksAndSemicolons(tail))
        return;
    sqlite3_stmt *next = nullptr;
    const char *rest = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), tail, -1, &next, &rest);
    // SQLite returns OK and no statement for a tail of comments. Text it cannot parse counts as
    // another statement, so "SELECT 1; nonsense" is refused here.
    const bool another = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    if (another)
        throw plat::AutomationError(QStringLiteral("Only one statement can be run at a time"));
    checkSingleStatement(db, rest);
}

int reprepareCount(sqlite3_stmt *stmt)
{
    // The last argument 0 leaves SQLite's counter running, so that later readings can be compared
    // with the one stored in the entry.
    return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

} // namespace

sqlite3_stmt *QueryStatements::prepareQuery(const SqliteDb &db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    StatementGuard guard;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &guard.stmt, &tail) !=
        SQLITE_OK)
        db.fail(QString());
    if (!guard.stmt)
        throw plat::AutomationError(QStringLiteral("The statement is empty"));
    checkSingleStatement(db, tail);
    // Both tests are needed: SQLite counts BEGIN as read-only, but it has no columns, while INSERT
    // with RETURNING has columns but writes.
    if (!sqlite3_stmt_readonly(guard.stmt) || sqlite3_column_count(guard.stmt) == 0)
        throw plat::AutomationError(QStringLiteral(
            "Only reading statements (SELECT) can be run here; the statement was refused"));
    return guard.release();
}

QList<Column> QueryStatements::columnsOf(sqlite3_stmt *stmt)
{
    const int count = sqlite3_column_count(stmt);
    QList<Column> columns;
    columns.reserve(count);
    // Field names of a packet are unique without regard to case; one column needs no look.
    QList<QString> seen;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (count > 1) {
            const QString base = name;
            // The columns id, ID, id become id, ID_1, id_2: the third one finds id_1 taken by ID_1
            // and counts on.
            for (int n = 1; seen.contains(name.toUpper()); ++n)
                name = base + QStringLiteral("_%1").arg(n);
            seen.append(name.toUpper());
        }
        columns.append({name, ColumnType::fromDeclared(sqlite3_column_decltype(stmt, i))});
    }
    return columns;
}

// At least one entry is kept, because run() evicts from the back of the list and hands out its
// front.
QueryStatements::QueryStatements(const SqliteDb &db, int capacity)
    : m_db(db), m_capacity(std::max(capacity, 1))
{
}

QueryStatements::~QueryStatements()
{
    for (Entry &entry : m_entries)
        sqlite3_finalize(entry.stmt);
}

QueryStatements::Run QueryStatements::run(const QString &sql)
{
    const auto found = m_byText.constFind(sql);
    if (found != m_byText.cend()) {
        // splice moves the node without invalidating iterators, so the position stored in the hash
        // stays right.
        m_entries.splice(m_entries.begin(), m_entries, *found);
        return Run(m_db, m_entries.front());
    }
    StatementGuard guard{prepareQuery(m_db, sql)};
    ++m_prepared;
    // The entry gets its statement only after the eviction; until then the guard frees it if
    // something throws.
    Entry entry{sql, nullptr, columnsOf(guard.stmt), reprepareCount(guard.stmt)};
    // Room is made only after the new text was accepted, so a refused text pushes nothing out.
    if (int(m_entries.size()) >= m_capacity) {
        // The hash entry goes first, as its key is read from the list entry about to be removed.
        m_byText.remove(m_entries.back().sql);
        sqlite3_finalize(m_entries.back().stmt);
        m_entries.pop_back();
    }
    entry.stmt = guard.release();
    m_entries.push_front(std::move(entry));
    m_byText.insert(sql, m_entries.begin());
    return Run(m_db, m_entries.front());
}

QueryStatements::Run::~Run()
{
    // Ends the read transaction of this run; the next run reads the books afresh.
    sqlite3_reset(m_entry.stmt);
}

bool QueryStatements::Run::step()
{
    const int rc = sqlite3_step(m_entry.stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db.fail(QString());
    // A schema change makes SQLite prepare the text again, maybe with other columns.
    const int reprepares = reprepareCount(m_entry.stmt);
    // The columns are replaced before the caller reads this row, so names and types match the
    // statement that produced it.
    if (reprepares != m_entry.reprepares) {
        m_entry.columns = columnsOf(m_entry.stmt);
        m_entry.reprepares = reprepares;
    }
    return rc == SQLITE_ROW;
}

} // namespace vantora
