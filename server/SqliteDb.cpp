/*
 * Wraps one SQLite connection, its prepared statements and its write transactions, and turns
 * failures into exceptions through SqliteDb::fail. A Statement is prepared, bound, stepped and
 * read; texts used repeatedly go through cached, which lends the kept statement as a StatementUse.
 * Transaction runs BEGIN and COMMIT through that same cache. Statements refer to their SqliteDb,
 * so they must be gone before it closes.
 */
#include "server/SqliteDb.h"

#include "platform/automation/AutomationError.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace vantora {

namespace {

// How long a statement waits for another connection's write lock before giving up.
constexpr int BusyTimeoutMs = 2000;

// SQLite calls this while preparing a statement, for the actions its text would take. SQLITE_DENY
// makes the prepare fail with SQLITE_AUTH, which fail() words as a refusal; SQLITE_RECURSIVE lets
// recursive WITH queries through.
int queryAuthorizer(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

SqliteDb::SqliteDb(const QString &path, Mode mode) : m_path(path)
{
    if (mode != Mode::Create && !QFileInfo(path).isFile())
        throw plat::AutomationError(
            QStringLiteral("Company database \"%1\" does not exist").arg(path));
    // NOMUTEX drops the connection's own lock, so two threads must not use one SqliteDb at the
    // same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = path.toUtf8();
    // A failed open can still leave a handle, which holds the message and has to be closed.
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw plat::AutomationError(
            QStringLiteral("Cannot open company database \"%1\": %2").arg(path, message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // A constructor that throws runs no destructor, so the catch block has to close the connection
    // itself.
    try {
        // Touching the schema here makes a damaged or foreign file fail at once, not later.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The journal mode is stored in the file, which a read-only connection cannot change.
        if (mode != Mode::ReadOnly)
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        Statement probe(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        probe.step();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteDb::~SqliteDb()
{
    // Kept statements go before the connection they belong to.
    m_statements.clear();
    sqlite3_close(m_db);
}

// The key is the exact text, so values belong in parameters; written into the SQL they would add
// an entry for each new value. A text that fails to prepare throws before anything is stored.
StatementUse SqliteDb::cached(const QString &sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    return StatementUse(*found->second);
}

StatementUse::~StatementUse()
{
    if (m_statement)
        m_statement->reset();
}

// Runs the statements of the text in turn and stops at the first failure; those before it stay
// done unless a Transaction surrounds the call.
void SqliteDb::exec(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString());
}

bool SqliteDb::tableExists(const QString &name) const
{
    Statement st(
        *this,
        QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    st.bind(1, name);
    return st.step();
}

void SqliteDb::restrictToQueries()
{
    sqlite3_set_authorizer(m_db, &queryAuthorizer, nullptr);
}

std::int64_t SqliteDb::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Reads the connection's last error, so it has to run before another call on that connection
// replaces it.
void SqliteDb::fail(const QString &context) const
{
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, or 5 + 2 * 256, and gives 5,
    // SQLITE_BUSY.
    const int code = sqlite3_extended_errcode(m_db) & 0xff;
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        message = QStringLiteral(
                      "The company database \"%1\" is locked by another user; try again later (%2)")
                      .arg(m_path, message);
    else if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        message = QStringLiteral("The company database \"%1\" is damaged or is no database (%2)")
                      .arg(m_path, message);
    else if (code == SQLITE_READONLY)
        message = QStringLiteral("The company database \"%1\" cannot be written: the file or its "
                                 "folder is read-only (%2)")
                      .arg(m_path, message);
    else if (code == SQLITE_FULL)
        message = QStringLiteral("The company database \"%1\" cannot grow: the disk is full (%2)")
                      .arg(m_path, message);
    else if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN)
        message = QStringLiteral("The company database \"%1\" cannot be read or written (%2)")
                      .arg(m_path, message);
    else if (code == SQLITE_AUTH)
        message = QStringLiteral("Only reading statements are allowed here (%1)").arg(message);
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw plat::AutomationError(message);
}

// Compiles only the first statement of the text, unlike exec, which runs a whole script.
Statement::Statement(const SqliteDb &db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        db.fail(QString());
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this method returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bind(int index, const QByteArray &bytes)
{
    sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// Integers are tested before other numbers so that they do not pass through double, which is exact
// only up to 2^53. Dates become ISO text such as 2024-03-04, whose text order is date order.
void Statement::bindVariant(int index, const plat::Variant &value)
{
    using plat::VarType;
    const VarType type = value.type();
    if (value.isMissing())
        bindNull(index);
    else if (value.isInteger() || type == VarType::Boolean)
        bind(index, value.toInt64());
    else if (value.isNumeric())
        bind(index, value.toDouble());
    else if (type == VarType::Date)
        bind(index, value.toDate().toString(Qt::ISODate));
    else if (type == VarType::Bytes)
        bind(index, value.toBytes());
    else
        bind(index, value.toText());
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail(QString());
}

// sqlite3_reset keeps the bindings, so they are cleared separately; otherwise a cached statement
// would carry old values into its next use.
void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

// Ask this before text or int64: int64 reads NULL as 0, and SQLite leaves the column type
// undefined after a conversion.
bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    // The text call comes first: it converts the value to UTF-8, and sqlite3_column_bytes then
    // gives the length of that form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

Transaction::Transaction(SqliteDb &db) : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a busy database fails before anything is done.
    // Both ends are kept prepared: a Post begins and commits once per document.
    m_db.cached(QStringLiteral("BEGIN IMMEDIATE"))->step();
}

// Calls SQLite directly because cached and step can throw, which must not happen in a destructor
// during unwinding.
Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// m_open is cleared only after COMMIT has succeeded, so a commit that throws is still rolled back.
void Transaction::commit()
{
    m_db.cached(QStringLiteral("COMMIT"))->step();
    m_open = false;
}

} // namespace vantora
