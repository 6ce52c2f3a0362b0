// Result packets are written straight from the rows; they must be byte for byte the packets an
// in-memory dataset writes for the same fields and values.
#include "DemoCompany.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "server/QueryResult.h"
#include "server/ResultPacket.h"
#include "server/SqliteDb.h"

#include <QDate>
#include <QTest>
#include <limits>

using vantora::Column;
using vantora::ColumnType;
using vantora::Row;

Q_DECLARE_METATYPE(QList<plat::Variant>)

namespace {

plat::Variant decimal(std::int64_t mantissa, int scale)
{
    return plat::Decimal(mantissa, scale);
}

// The packet, or the failure that a value the field cannot take raises.
template <class Write> QByteArray packetOrFailure(Write &&write)
{
    try {
        return write();
    } catch (const plat::Exception &e) {
        return "failed: " + e.Message().toUtf8();
    }
}

} // namespace

class TestResultPacket : public QObject
{
    Q_OBJECT
private slots:
    // One column of the declared type holding each value in a row of its own.
    void packetIsTheDataSetsPacket_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QList<plat::Variant>>("values");
        const plat::Variant null = plat::Variant::null();
        using V = QList<plat::Variant>;

        QTest::newRow("no rows") << "Code"
                                 << "VARCHAR(10)" << V{};
        QTest::newRow("texts") << "Code"
                               << "VARCHAR(10)"
                               << V{QStringLiteral("MSE-WL01"), null, QString(),
                                    QStringLiteral(" lead and trail ")};
        QTest::newRow("text wider than declared")
            << "Code"
            << "VARCHAR(3)" << V{QStringLiteral("ABCDEFGHIJ")};
        QTest::newRow("escapes") << "Remark"
                                 << "TEXT"
                                 << V{QStringLiteral("<a href=\"x\">&'</a>"),
                                      QStringLiteral("one\r\ntwo\tthree\\"),
                                      QString(QChar(0)) + QStringLiteral("zero")};
        QTest::newRow("beyond ASCII")
            << "Name"
            << "VARCHAR(20)"
            << V{QStringLiteral("Café Ünïcode"), QStringLiteral("中文名称"),
                 QString::fromUtf8("emoji \xF0\x9F\x98\x80 pair")};
        QTest::newRow("integers") << "DOCKEY"
                                  << "INTEGER"
                                  << V{std::int64_t(0), std::int64_t(-1), null,
                                       std::int64_t(std::numeric_limits<std::int32_t>::max()),
                                       std::int64_t(std::numeric_limits<std::int32_t>::min())};
        QTest::newRow("wide integers")
            << "Big"
            << "INTEGER"
            << V{std::int64_t(5000000000), std::numeric_limits<std::int64_t>::min(),
                 std::int64_t(7)};
        QTest::newRow("amounts") << "DOCAMT"
                                 << "DECIMAL(16,2)"
                                 << V{decimal(0, 2), decimal(-1, 2), decimal(12345678901234, 2),
                                      decimal(-9999999999999999, 2), null};
        QTest::newRow("rates") << "RATE"
                               << "DECIMAL(16,8)"
                               << V{decimal(100000000, 8), decimal(1, 8), decimal(-250000000, 8)};
        QTest::newRow("wide decimals")
            << "QTY"
            << "DECIMAL(30,10)"
            << V{plat::Decimal(plat::Int128(std::numeric_limits<std::int64_t>::max()) * 1000, 10)};
        QTest::newRow("amount of another scale") << "DOCAMT"
                                                 << "DECIMAL(16,2)" << V{decimal(12345, 3)};
        QTest::newRow("amount too wide") << "DOCAMT"
                                         << "DECIMAL(4,2)" << V{decimal(123456, 2)};
        QTest::newRow("amount as text") << "DOCAMT"
                                        << "DECIMAL(16,2)" << V{QStringLiteral("12.5")};
        QTest::newRow("dates") << "DOCDATE"
                               << "DATE"
                               << V{QDate(2024, 2, 29), QDate(1, 1, 1), QDate(9999, 12, 31), null};
        QTest::newRow("date as text") << "DOCDATE"
                                      << "DATE" << V{QStringLiteral("someday")};
        QTest::newRow("reals") << "X"
                               << "REAL"
                               << V{1.5, 0.1, -0.0, 1e300, 123456789.123456789, 2.0 / 3.0};
        QTest::newRow("real infinity") << "X"
                                       << "REAL" << V{std::numeric_limits<double>::infinity()};
        QTest::newRow("blobs") << "Data"
                               << "BLOB" << V{QByteArray("\x00\x01\xff binary", 10), QByteArray()};
        QTest::newRow("expression of integers") << "N"
                                                << "" << V{std::int64_t(3), null};
        QTest::newRow("expression of reals") << "X"
                                             << "" << V{2.25};
        QTest::newRow("expression of texts") << "T"
                                             << "" << V{QStringLiteral("abcd")};
        QTest::newRow("expression of mixed kinds")
            << "M"
            << "" << V{std::int64_t(1), QStringLiteral("one"), 1.5};
        QTest::newRow("name to be spelled") << "Doc No#(1)"
                                            << "VARCHAR(10)" << V{QStringLiteral("A")};
        QTest::newRow("name with markup") << "a\"<b>&c"
                                          << "VARCHAR(10)" << V{QStringLiteral("A")};
    }

    void packetIsTheDataSetsPacket()
    {
        QFETCH(QString, name);
        QFETCH(QString, declared);
        QFETCH(QList<plat::Variant>, values);
        const QList<Column> columns{{name, ColumnType::fromDeclaration(declared)}};
        QList<Row> rows;
        for (const plat::Variant &value : values)
            rows.append(Row{value});
        QCOMPARE(
            packetOrFailure([&] { return vantora::resultPacket(columns, rows); }),
            packetOrFailure([&] { return vantora::resultPacketThroughDataSet(columns, rows); }));
    }

    void rowsOfManyColumnsAreTheDataSetsRows()
    {
        const QList<Column> columns{
            {QStringLiteral("DOCNO"), ColumnType::fromDeclaration(QStringLiteral("VARCHAR(20)"))},
            {QStringLiteral("DOCKEY"), ColumnType::fromDeclaration(QStringLiteral("INTEGER"))},
            {QStringLiteral("DOCDATE"), ColumnType::fromDeclaration(QStringLiteral("DATE"))},
            {QStringLiteral("DOCAMT"),
             ColumnType::fromDeclaration(QStringLiteral("DECIMAL(16,2)"))},
            {QStringLiteral("Docno_1"), ColumnType::fromDeclaration(QStringLiteral("TEXT"))}};
        QList<Row> rows;
        for (int i = 0; i < 50; ++i)
            rows.append(
                Row{QStringLiteral("IV-%1").arg(i), std::int64_t(i * 7),
                    i % 3 ? plat::Variant(QDate(2024, 1, 1).addDays(i)) : plat::Variant::null(),
                    decimal(i * 1234 - 20000, 2),
                    i % 2 ? plat::Variant(QStringLiteral("x")) : plat::Variant::null()});
        // Twice: the second packet is written with the head kept from the first.
        for (int round = 0; round < 2; ++round)
            QCOMPARE(vantora::resultPacket(columns, rows),
                     vantora::resultPacketThroughDataSet(columns, rows));
    }

    // The queries of the demo company, as Execute sends them.
    void executeSendsTheDataSetsPacket_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("profile") << "SELECT * FROM SY_PROFILE";
        QTest::newRow("documents") << "SELECT * FROM PH_PI";
        QTest::newRow("lines") << "SELECT * FROM PH_PIDTL";
        QTest::newRow("items") << "SELECT * FROM ST_ITEM";
        QTest::newRow("units") << "SELECT * FROM ST_ITEM_UOM";
        QTest::newRow("accounts") << "SELECT * FROM GL_ACC";
        QTest::newRow("tax") << "SELECT * FROM Tax";
        QTest::newRow("check found") << "SELECT Code FROM ST_Item WHERE Code='MSE-WL01'";
        QTest::newRow("check not found") << "SELECT Code FROM ST_Item WHERE Code='NONE'";
        QTest::newRow("expressions")
            << "SELECT count(*) AS N, 1.5 AS X, 'abc' AS T, NULL AS Z, x'00ff' AS B, "
               "5000000000 AS Big FROM Agent";
        QTest::newRow("same names") << "SELECT Code, code, CODE FROM Agent";
    }

    void executeSendsTheDataSetsPacket()
    {
        QFETCH(QString, sql);
        DemoCompany company;
        const vantora::SqliteDb db(company.databasePath(), vantora::SqliteDb::Mode::ReadOnly);
        const vantora::QueryResult result = vantora::QueryResult::run(db, sql);
        const QByteArray expected =
            vantora::resultPacketThroughDataSet(result.columns, result.rows);
        QCOMPARE(company.server()->DBManager()->Execute(sql).toBytes(), expected);
        QCOMPARE(company.server()->DBManager()->Execute(sql).toBytes(), expected);
    }
};

QTEST_GUILESS_MAIN(TestResultPacket)
#include "tst_resultpacket.moc"
