#pragma once

#include "server/ColumnType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <list>

struct sqlite3_stmt;

namespace vantora {

class SqliteDb;

// The reading statements of one connection, each prepared once per exact text and kept for the
// next run of the same text: a Verify sends the same check for the same code again and again.
// The least recently used statement goes when a new text needs room. Every run starts from a
// reset statement and resets it when it ends, so a kept statement holds no read snapshot and each
// run reads the books as they are then; SQLite prepares a kept statement again by itself when the
// schema changed, and its columns are then read again.
class QueryStatements
{
    struct Entry
    {
        QString sql;
        sqlite3_stmt *stmt = nullptr;
        QList<Column> columns;
        // SQLite's count of its own re-prepares when the columns were read.
        int reprepares = 0;
    };

public:
    static constexpr int DefaultCapacity = 64;

    explicit QueryStatements(const SqliteDb &db, int capacity = DefaultCapacity);
    ~QueryStatements();
    QueryStatements(const QueryStatements &) = delete;
    QueryStatements &operator=(const QueryStatements &) = delete;

    // One run of a kept statement; its columns are those of the statement as SQLite last
    // prepared it, current after each step.
    class Run
    {
    public:
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

        // One step: true while a row is available. Failures are raised with SQLite's message.
        bool step();
        sqlite3_stmt *handle() const { return m_entry.stmt; }
        const QList<Column> &columns() const { return m_entry.columns; }

    private:
        friend class QueryStatements;
        Run(const SqliteDb &db, Entry &entry) : m_db(db), m_entry(entry) {}
        const SqliteDb &m_db;
        Entry &m_entry;
    };

    // Runs the statement of this text, prepared now or kept from before. It must be exactly one
    // statement that returns rows without writing; anything else is refused, and not kept.
    Run run(const QString &sql);

    int size() const { return int(m_entries.size()); }
    // How many texts were prepared: what the kept statements spare shows in it.
    int prepareCount() const { return m_prepared; }

    // Prepares one statement that returns rows without writing; fails otherwise. The caller
    // finalizes it.
    static sqlite3_stmt *prepareQuery(const SqliteDb &db, const QString &sql);
    // The columns of a prepared statement, their names made unique without regard to case.
    static QList<Column> columnsOf(sqlite3_stmt *stmt);

private:
    const SqliteDb &m_db;
    int m_capacity;
    int m_prepared = 0;
    // Most recently used first.
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_byText;
};

} // namespace vantora
