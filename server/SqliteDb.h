#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vantora {

class Statement;

// One use of a statement kept by its connection (SqliteDb::cached): the statement is reset when
// the use ends, so a query holds no read snapshot afterwards.
class StatementUse
{
public:
    explicit StatementUse(Statement &statement) : m_statement(&statement) {}
    ~StatementUse();
    StatementUse(StatementUse &&other) noexcept : m_statement(other.m_statement)
    {
        other.m_statement = nullptr;
    }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;
    StatementUse &operator=(StatementUse &&) = delete;

    Statement *operator->() const { return m_statement; }
    Statement &operator*() const { return *m_statement; }

private:
    Statement *m_statement;
};

// One connection to a company database. Failures are raised as plat::AutomationError with
// SQLite's message, so they reach the caller as the server's own text.
class SqliteDb
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    SqliteDb(const QString &path, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Runs statements that return no rows (schema scripts, pragmas, transaction control).
    void exec(const QString &sql);
    bool tableExists(const QString &name) const;
    // Restricts the statements this connection will prepare to reading ones: SELECT with reads
    // and functions; anything else (writes, ATTACH, PRAGMA, transactions) is refused when prepared.
    void restrictToQueries();
    std::int64_t lastInsertRowId() const;
    // The statement of this text, prepared on the first use and kept for the next ones: saving
    // documents runs the same few statements again and again. One use at a time per text.
    StatementUse cached(const QString &sql);

    // Raises the error of the last failed call, worded for the user.
    [[noreturn]] void fail(const QString &context) const;

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
};

// A prepared statement. Binding and reading use 1-based parameters and 0-based columns.
class Statement
{
public:
    Statement(const SqliteDb &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *handle() const { return m_stmt; }

    void bindNull(int index);
    void bind(int index, const QString &text);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, const QByteArray &bytes);
    // Null and Empty bind NULL; numbers, texts, dates and bytes as SQLite stores them.
    void bindVariant(int index, const plat::Variant &value);

    // One step: true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    std::int64_t int64(int column) const;

private:
    const SqliteDb &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// One write transaction: it commits only when told; leaving its scope otherwise rolls back.
class Transaction
{
public:
    explicit Transaction(SqliteDb &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    SqliteDb &m_db;
    bool m_open = true;
};

} // namespace vantora
