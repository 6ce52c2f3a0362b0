/*
 * Copies a company database with VACUUM INTO, then times inserting the rows of two datasets into
 * that copy. The column names of each table decide which dataset fields take part, and that one
 * field list both builds the INSERT and binds its values, so their order agrees. Each header's new
 * rowid becomes the DOCKEY of its lines. The second entry point runs the first in a forked child
 * and gets the nanoseconds back through a pipe.
 */
#include "RawInserts.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The message belongs to the connection's latest call, so check a result before making another
// call on db.
bool failed(sqlite3 *db, int rc, const char *what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return false;
    std::fprintf(stderr, "raw inserts: %s: %s\n", what, sqlite3_errmsg(db));
    return true;
}

// Names are upper-cased so that they match whatever case the dataset uses. An unknown table yields
// no rows and so an empty set.
QSet<QString> columnsOf(sqlite3 *db, const QString &table)
{
    QSet<QString> columns;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                       .toUpper();
    sqlite3_finalize(st);
    return columns;
}

// The dataset's fields that are columns of the table, the key columns left to the database.
QList<plat::Field *> storedFields(plat::ClientDataSet &ds, const QSet<QString> &columns,
                                  const QStringList &skipped)
{
    QList<plat::Field *> fields;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        plat::Field *f = ds.Fields(i);
        const QString name = f->FieldName().toUpper();
        if (columns.contains(name) && !skipped.contains(name))
            fields << f;
    }
    return fields;
}

// The extra column comes last: fields DOCNO and CODE with extra DOCKEY give (DOCNO,CODE,DOCKEY)
// VALUES (?,?,?), so DOCKEY binds at 3, the field count plus one. The caller finalizes the
// statement.
sqlite3_stmt *prepareInsert(sqlite3 *db, const QString &table, const QList<plat::Field *> &fields,
                            const QString &extraColumn)
{
    QStringList names;
    QStringList marks;
    for (const plat::Field *f : fields) {
        names << f->FieldName();
        marks << QStringLiteral("?");
    }
    if (!extraColumn.isEmpty()) {
        names << extraColumn;
        marks << QStringLiteral("?");
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(u','), marks.join(u','))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    if (failed(db, sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), "prepare"))
        return nullptr;
    return st;
}

void bindFields(sqlite3_stmt *st, const QList<plat::Field *> &fields)
{
    int i = 1;
    for (plat::Field *f : fields) {
        const QByteArray text = f->AsString().toUtf8();
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, as text is
        // gone before the statement is stepped.
        sqlite3_bind_text(st, i++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

} // namespace

qint64 timeRawInserts(const QString &companyDatabase, const QString &copyPath,
                      const QString &docTable, plat::ClientDataSet &master,
                      plat::ClientDataSet &lines)
{
    sqlite3 *db = nullptr;
    sqlite3_open(companyDatabase.toUtf8().constData(), &db);
    // The path sits inside a quoted SQL literal, so a quote in it is doubled: o'k.db becomes
    // 'o''k.db'. VACUUM INTO fails if the target already exists and is not empty.
    const QByteArray vacuum =
        QStringLiteral("VACUUM INTO '%1'")
            .arg(QString(copyPath).replace(QStringLiteral("'"), QStringLiteral("''")))
            .toUtf8();
    const bool copied = !failed(db, sqlite3_exec(db, vacuum.constData(), nullptr, nullptr, nullptr),
                                "copy the company");
    sqlite3_close(db);
    if (!copied)
        return -1;

    db = nullptr;
    sqlite3_open(copyPath.toUtf8().constData(), &db);
    // Foreign key enforcement is set per connection, so it has to be asked for here.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    const QStringList keys = {QStringLiteral("DOCKEY"), QStringLiteral("DTLKEY")};
    const QList<plat::Field *> headerFields = storedFields(master, columnsOf(db, docTable), keys);
    const QList<plat::Field *> lineFields =
        storedFields(lines, columnsOf(db, docTable + QStringLiteral("DTL")), keys);
    sqlite3_stmt *header = prepareInsert(db, docTable, headerFields, {});
    sqlite3_stmt *line =
        prepareInsert(db, docTable + QStringLiteral("DTL"), lineFields, QStringLiteral("DOCKEY"));
    qint64 ns = -1;
    if (header && line) {
        master.DisableControls();
        lines.DisableControls();
        QElapsedTimer timer;
        timer.start();
        bool ok = true;
        // Relies on lines showing only the current master row's lines; otherwise each document
        // would get them all.
        for (master.First(); ok && !master.Eof(); master.Next()) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            bindFields(header, headerFields);
            ok = !failed(db, sqlite3_step(header), "insert a document");
            sqlite3_reset(header);
            // Read before any line goes in, since each line insert replaces this value.
            const sqlite3_int64 key = sqlite3_last_insert_rowid(db);
            for (lines.First(); ok && !lines.Eof(); lines.Next()) {
                bindFields(line, lineFields);
                sqlite3_bind_int64(line, int(lineFields.size()) + 1, key);
                ok = !failed(db, sqlite3_step(line), "insert a line");
                sqlite3_reset(line);
            }
            ok = ok && !failed(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
        }
        ns = ok ? timer.nsecsElapsed() : -1;
        master.First();
        lines.EnableControls();
        master.EnableControls();
    }
    // Finalizing comes before closing, which refuses while statements remain. After a failed
    // insert the close also rolls back the open transaction.
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_close(db);
    return ns;
}

qint64 timeRawInsertsApart(const QString &companyDatabase, const QString &copyPath,
                           const QString &docTable, plat::ClientDataSet &master,
                           plat::ClientDataSet &lines)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const qint64 ns = timeRawInserts(companyDatabase, copyPath, docTable, master, lines);
        const bool written = write(pipeEnds[1], &ns, sizeof ns) == sizeof ns;
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent; it
        // flushes nothing either, hence the flush above.
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies early gives end of file instead of a
    // read that never returns.
    close(pipeEnds[1]);
    qint64 ns = -1;
    if (read(pipeEnds[0], &ns, sizeof ns) != sizeof ns)
        ns = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ns : -1;
}
