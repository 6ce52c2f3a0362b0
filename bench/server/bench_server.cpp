// Throughput of the stand-in accounting server beside plain SQLite on the same database:
// code checks through DBManager.Execute (one-row SELECT by code, answered as a data packet) and
// documents of ten lines saved through New / Post / Append / Save. Every server call first looks
// whether the login record changed; that look is measured on its own too, beside reading the
// record, which it spares.
#include "platform/automation/OleRegistry.h"
#include "server/BizAppServer.h"
#include "server/LoginRecord.h"
#include "server/ProgramSession.h"
#include "server/demo/DemoCompany.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QStringList Codes = {"MSE-WL01",  "CBL-CAT6", "KB-US01", "MON-24",
                           "NO-SUCH-1", "PAPER-A4", "USB-32G", "HUB-7P"};

// The checks of an import repeat: the same code is checked on many lines.
QString checkSql(int i)
{
    return QStringLiteral("SELECT Code FROM ST_Item WHERE Code='%1'").arg(Codes[i % Codes.size()]);
}

// Checks whose texts all differ by a literal, as the document numbers of an import do: no
// statement can be kept for a later one.
QString distinctCheckSql(int i)
{
    return QStringLiteral("SELECT Code FROM ST_Item WHERE Code='%1' AND Dockey <> %2")
        .arg(Codes[i % Codes.size()])
        .arg(-1 - i);
}

using CheckText = QString (*)(int);

void report(const QByteArray &name, int count, qint64 ns, const char *unit)
{
    std::printf("%-34s n=%-6d %10.0f %s/s\n", name.constData(), count, count * 1e9 / double(ns),
                unit);
}

qint64 checksThroughExecute(int n, CheckText sqlOf)
{
    auto server = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    QElapsedTimer timer;
    timer.start();
    qsizetype bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += server->DBManager()->Execute(sqlOf(i)).toBytes().size();
    const qint64 ns = timer.nsecsElapsed();
    if (bytes == 0)
        std::fprintf(stderr, "no packets\n");
    return ns;
}

// IsLogin on a working session: the look at the login record that every call makes.
qint64 sessionChecks(int n)
{
    auto server = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    QElapsedTimer timer;
    timer.start();
    int loggedIn = 0;
    for (int i = 0; i < n; ++i)
        loggedIn += server->IsLogin() ? 1 : 0;
    const qint64 ns = timer.nsecsElapsed();
    if (loggedIn != n)
        std::fprintf(stderr, "not logged in\n");
    return ns;
}

qint64 loginRecordReads(int n)
{
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += vantora::LoginRecord::read() ? 1 : 0;
    const qint64 ns = timer.nsecsElapsed();
    if (found != n)
        std::fprintf(stderr, "no login record\n");
    return ns;
}

qint64 checksRaw(const QString &path, int n, CheckText sqlOf)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer timer;
    timer.start();
    qsizetype found = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray sql = sqlOf(i).toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            found += sqlite3_column_bytes(st, 0);
        sqlite3_finalize(st);
    }
    const qint64 ns = timer.nsecsElapsed();
    sqlite3_close(db);
    if (found == 0)
        std::fprintf(stderr, "no rows\n");
    return ns;
}

qint64 savesThroughServer(int n)
{
    auto server = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    auto biz = server->BizObjects()->Find(QStringLiteral("SL_IV"));
    auto main = biz->DataSets()->Find(QStringLiteral("MainDataSet"));
    auto detail = biz->DataSets()->Find(QStringLiteral("cdsDocDetail"));
    QElapsedTimer timer;
    timer.start();
    for (int d = 0; d < n; ++d) {
        biz->New();
        main->FindField(QStringLiteral("DOCNO"))->SetAsString(QStringLiteral("B-%1").arg(d));
        main->FindField(QStringLiteral("DOCKEY"))->SetValue(std::int8_t(-1));
        main->FindField(QStringLiteral("DOCDATE"))->SetValue(QDate(2024, 5, 1));
        main->FindField(QStringLiteral("CODE"))->SetAsString(QStringLiteral("300-A001"));
        main->FindField(QStringLiteral("DESCRIPTION"))->SetAsString(QStringLiteral("Benchmark"));
        main->FindField(QStringLiteral("DOCAMT"))->SetValue(plat::Currency::fromScaled(2850000));
        main->Post();
        for (int l = 0; l < 10; ++l) {
            detail->Append();
            detail->FindField(QStringLiteral("DtlKey"))->SetValue(std::int8_t(-1));
            detail->FindField(QStringLiteral("SEQ"))
                ->SetValue(plat::Currency::fromScaled((l + 1) * 10000000LL));
            detail->FindField(QStringLiteral("ITEMCODE"))->SetAsString(Codes[l % 4]);
            detail->FindField(QStringLiteral("DESCRIPTION"))->SetAsString(QStringLiteral("Line"));
            detail->FindField(QStringLiteral("QTY"))->SetValue(plat::Currency::fromScaled(20000));
            detail->FindField(QStringLiteral("UNITPRICE"))
                ->SetValue(plat::Currency::fromScaled(142500));
            detail->FindField(QStringLiteral("AMOUNT"))
                ->SetValue(plat::Currency::fromScaled(285000));
            detail->Post();
        }
        biz->Save();
    }
    return timer.nsecsElapsed();
}

qint64 savesRaw(const QString &path, int n)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt *header = nullptr;
    sqlite3_stmt *line = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO SL_IV (DOCNO, DOCDATE, POSTDATE, CODE, COMPANYNAME, CURRENCYCODE, "
        "DESCRIPTION, "
        "DOCAMT) VALUES (?1, '2024-05-01', '2024-05-01', '300-A001', 'Anggerik', 'MYR', "
        "'Benchmark', 285)",
        -1, &header, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO SL_IVDTL (DOCKEY, SEQ, ITEMCODE, DESCRIPTION, QTY, UNITPRICE, AMOUNT) "
        "VALUES (?1, ?2, ?3, 'Line', 2, 14.25, 28.5)",
        -1, &line, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int d = 0; d < n; ++d) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const QByteArray docNo = QStringLiteral("R-%1").arg(d).toUtf8();
        sqlite3_bind_text(header, 1, docNo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(header);
        sqlite3_reset(header);
        const sqlite3_int64 key = sqlite3_last_insert_rowid(db);
        for (int l = 0; l < 10; ++l) {
            const QByteArray item = Codes[l % 4].toUtf8();
            sqlite3_bind_int64(line, 1, key);
            sqlite3_bind_int64(line, 2, (l + 1) * 1000);
            sqlite3_bind_text(line, 3, item.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const qint64 ns = timer.nsecsElapsed();
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_close(db);
    return ns;
}

// A company whose books hold many documents, each with its number also in DOCNOEX.
void addDocuments(const QString &path, int n)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PH_PI (DOCNO, DOCNOEX, DOCDATE, CODE, DOCAMT) VALUES "
                       "('L-' || ?1, 'X-' || ?1, '2024-05-01', '400-B001', 10)",
                       -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void dropDocNoExIndex(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "DROP INDEX PH_PI_DOCNOEX", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The document-number check of a Verify: a number of the import, free in the books.
QString docNoCheck(int i)
{
    return QStringLiteral("SELECT DocNo FROM PH_PI WHERE DocNo='N-%1' or "
                          "(DOCNOEX='N-%1' and Code='400-B001')")
        .arg(i);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QString path = dir.filePath(QStringLiteral("company.db"));
    vantora::createDemoCompany(path);
    vantora::LoginRecord{path, QStringLiteral("bench")}.write();
    // The user logs in a while before working: for the first seconds after it is written, the
    // record's times cannot tell a later write apart, and each look compares its contents too.
    QThread::sleep(4);
    vantora::RegisterBizAppServer();

    // Raw and server checks take turns, so that both meet the machine in the same state. Raw
    // SQLite prepares every statement; the server keeps the statements of repeated texts.
    const int checks = 20000;
    const int rounds = 3;
    const auto compareChecks = [&](const char *prefix, CheckText sqlOf) {
        qint64 rawChecks = 0;
        qint64 serverChecks = 0;
        for (int round = 0; round < rounds; ++round) {
            rawChecks += checksRaw(path, checks, sqlOf);
            serverChecks += checksThroughExecute(checks, sqlOf);
        }
        const QByteArray name(prefix);
        report(name + "raw_sqlite", rounds * checks, rawChecks, "checks");
        report(name + "dbmanager_execute", rounds * checks, serverChecks, "checks");
        std::printf("%-34s %.2f of the raw rate\n", (name + "ratio").constData(),
                    double(rawChecks) / double(serverChecks));
    };
    compareChecks("checks_", checkSql);
    compareChecks("checks_distinct_", distinctCheckSql);

    const int documents = 500;
    const qint64 rawSaves = savesRaw(path, documents);
    const qint64 serverSaves = savesThroughServer(documents);
    report("saves_raw_sqlite", documents, rawSaves, "documents");
    report("saves_bizobject", documents, serverSaves, "documents");
    std::printf("%-34s %.2f of the raw rate\n", "saves_ratio",
                double(rawSaves) / double(serverSaves));

    const int looks = 200000;
    report("session_check", looks, sessionChecks(looks), "calls");
    report("login_record_read", looks / 10, loginRecordReads(looks / 10), "reads");

    // Document-number checks in books of many documents, with DOCNOEX indexed as the program
    // makes it and without, as in a company made before the index.
    const int bookDocuments = 50000;
    const QString large = dir.filePath(QStringLiteral("large.db"));
    vantora::createDemoCompany(large);
    addDocuments(large, bookDocuments);
    vantora::LoginRecord{large, QStringLiteral("bench")}.write();
    QThread::sleep(4);
    vantora::ProgramSession::instance().restart();
    const int numbers = 2000;
    const qint64 indexed = checksThroughExecute(numbers, docNoCheck);
    dropDocNoExIndex(large);
    const qint64 scanning = checksThroughExecute(numbers / 10, docNoCheck) * 10;
    const QByteArray books = QByteArray::number(bookDocuments);
    report("docno_checks_indexed_" + books, numbers, indexed, "checks");
    report("docno_checks_scanning_" + books, numbers / 10, scanning / 10, "checks");
    std::printf("%-34s %.1f times the rate without it\n", "docno_index_gain",
                double(scanning) / double(indexed));
    return 0;
}
