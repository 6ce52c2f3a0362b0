/*
 * Posts documents through the server's business objects as a client would and checks with SQL what
 * reached the tables. Poster holds a business object with its header and line datasets;
 * postStockDocument runs New, fills and posts the header, appends and posts the lines, then calls
 * Save. The helpers query, count and text read the results back through the server's DBManager.
 * Other tests make the posting fail, by bad values, a locked or unwritable database or an early
 * Close, and check the message and that the tables are unchanged. The tests build their own
 * DemoCompany, so the same document number can be used in several of them.
 */
#include "DemoCompany.h"
#include "FileFaults.h"
#include "platform/automation/AutomationError.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/SqliteDb.h"

#include <QFile>
#include <QTest>
#include <optional>
#include <sqlite3.h>

namespace {

using plat::Currency;
using plat::Variant;

// Dereferences the parsed result without looking at it, so the text must be a valid number. Four
// decimals are kept: money("4.1235") is the scaled integer 41235.
Currency money(const char *text)
{
    return *Currency::fromString(QString::fromLatin1(text));
}

// The values that differ from line to line; postStockDocument fills in the rest, such as SEQ and
// the descriptions. taxInclusive is 0 or 1 and is turned into a currency amount when sent.
struct StockLine
{
    QString itemCode;
    QString location;
    Currency qty;
    Currency unitPrice;
    Currency amount;
    Currency taxAmt;
    int taxInclusive;
};

// Keeps the business object together with the two datasets found in it, so that New, Save and
// Close on the one act on what was set in the others. One Poster can post several documents in
// turn.
struct Poster
{
    std::shared_ptr<plat::IBizObject> bizObject;
    std::shared_ptr<plat::IServerDataSet> main;
    std::shared_ptr<plat::IServerDataSet> detail;

    // Both dataset names are the same for the sales and purchase types used here, so docType alone
    // chooses the tables that are written.
    Poster(const DemoCompany &company, const QString &docType)
    {
        bizObject = company.server()->BizObjects()->Find(docType);
        main = bizObject->DataSets()->Find(QStringLiteral("MainDataSet"));
        detail = bizObject->DataSets()->Find(QStringLiteral("cdsDocDetail"));
    }

    // Goes through SetAsString, so the field converts the text itself. An empty QString is sent as
    // a value too, which differs from leaving the field out.
    void set(const std::shared_ptr<plat::IServerDataSet> &set, const char *name,
             const QString &text)
    {
        set->FindField(QString::fromLatin1(name))->SetAsString(text);
    }
    // Goes through SetValue, so the type inside the Variant reaches the field: a QDate, a
    // Currency, a bool or a one-byte integer is converted there.
    void value(const std::shared_ptr<plat::IServerDataSet> &set, const char *name, const Variant &v)
    {
        set->FindField(QString::fromLatin1(name))->SetValue(v);
    }

    // The header and lines of a sales or purchase document, set as the document window sends
    // them: names as spelled there, texts through AsString, keys as one-byte integers, dates as
    // variants, amounts as currency, flags as Booleans. Without useMainInfo the company details
    // are sent too.
    void postStockDocument(const QString &docNo, const QString &code, bool useMainInfo,
                           const QList<StockLine> &lines)
    {
        // New has to come first: after a Close, with no new document, setting a field throws and
        // Save refuses.
        bizObject->New();
        set(main, "DOCNO", docNo);
        // A key of -1 stands for a document that has none yet. Save replaces it, and
        // postedStockDocumentReadsBack expects a DOCKEY above zero.
        value(main, "DOCKEY", std::int8_t(-1));
        // The two dates differ by a day so that a mix-up of DOCDATE and POSTDATE shows when they
        // are read back.
        value(main, "DOCDATE", QDate(2024, 3, 4));
        value(main, "POSTDATE", QDate(2024, 3, 5));
        set(main, "CODE", code);
        // Fields left out here are filled from the company named by CODE. The sent values differ
        // from the stored ones on purpose, such as area PG against SG for 400-L001, so a test can
        // tell which source won.
        if (!useMainInfo) {
            set(main, "COMPANYNAME", QStringLiteral("Sent Name"));
            set(main, "ADDRESS1", QStringLiteral("Sent Street 1"));
            set(main, "ADDRESS2", QString());
            set(main, "ADDRESS3", QString());
            set(main, "ADDRESS4", QString());
            set(main, "PHONE1", QStringLiteral("012-345"));
            set(main, "FAX1", QString());
            set(main, "ATTENTION", QStringLiteral("Sent Attention"));
            set(main, "AREA", QStringLiteral("PG"));
            set(main, "AGENT", QStringLiteral("MEI"));
            set(main, "TERMS", QStringLiteral("7 DAYS"));
        }
        set(main, "PROJECT", QStringLiteral("RETAIL"));
        // Uses all four decimals of a currency value, so a loss of precision on the way to the
        // table shows: it reads back as 4.123500.
        value(main, "CURRENCYRATE", money("4.1235"));
        set(main, "DESCRIPTION", QStringLiteral("Purchase Invoice"));
        value(main, "CANCELLED", false);
        value(main, "DOCAMT", money("1234.5"));
        set(main, "VALIDITY", QStringLiteral("30 days"));
        set(main, "DELIVERYTERM", QString());
        set(main, "CC", QString());
        // Gives each reference its own text, R-DOCREF1 to R-DOCREF4, so columns stored in the
        // wrong order are noticed.
        for (const char *ref : {"DOCREF1", "DOCREF2", "DOCREF3", "DOCREF4"})
            set(main, ref, QStringLiteral("R-%1").arg(QLatin1String(ref)));
        if (!useMainInfo) {
            set(main, "BRANCHNAME", QStringLiteral("HQ"));
            for (const char *f : {"DADDRESS1", "DADDRESS2", "DADDRESS3", "DADDRESS4", "DATTENTION",
                                  "DPHONE1", "DFAX1"})
                set(main, f, QString());
        }
        set(main, "ATTACHMENTS", QString());
        set(main, "NOTE", QStringLiteral("note text"));
        value(main, "TRANSFERABLE", true);
        // Posts the header record in the dataset before the first line is appended; nothing is
        // saved to the tables by this.
        main->Post();
        // Lines are numbered 1000, 2000 and so on in list order, and tests sort by SEQ to get that
        // order back.
        std::int64_t seq = 1000;
        for (const StockLine &line : lines) {
            detail->Append();
            value(detail, "DtlKey", std::int8_t(-1));
            value(detail, "DocKey", std::int8_t(-1));
            // fromScaled takes ten-thousandths, so line one passes 1000 * 10000 = 10000000, which
            // is the amount 1000 and reads back as "1000".
            value(detail, "SEQ", Currency::fromScaled(seq * 10000));
            set(detail, "STYLEID", QString());
            set(detail, "NUMBER", QString());
            set(detail, "ITEMCODE", line.itemCode);
            // A location of blanks counts as none and is not sent at all. The second of TwoLines
            // has two blanks here, and its LOCATION reads back empty.
            if (!line.location.trimmed().isEmpty())
                set(detail, "LOCATION", line.location);
            set(detail, "DESCRIPTION", QStringLiteral("Line of %1").arg(line.itemCode));
            set(detail, "DESCRIPTION2", QString());
            set(detail, "DESCRIPTION3", QStringLiteral("first\r\nsecond"));
            // QTY, SQTY and SUOMQTY all get the same quantity, which fits the unit rate of 1 sent
            // with them.
            value(detail, "QTY", line.qty);
            value(detail, "UOM", QStringLiteral("UNIT"));
            value(detail, "RATE", money("1"));
            value(detail, "SQTY", line.qty);
            value(detail, "SUOMQTY", line.qty);
            set(detail, "REMARK1", QString());
            set(detail, "REMARK2", QString());
            value(detail, "UNITPRICE", line.unitPrice);
            set(detail, "DISC", QString());
            set(detail, "TAX", QStringLiteral("TX"));
            set(detail, "TAXRate", QStringLiteral("10%"));
            value(detail, "AMOUNT", line.amount);
            value(detail, "TAXAMT", line.taxAmt);
            detail->DisableControls();
            // Sent as a currency amount, not a Boolean: 1 becomes fromScaled(10000), the amount 1,
            // and is stored as "1". The calls around it must stay paired, so that controls
            // disabled for this field are enabled again.
            value(detail, "TAXINCLUSIVE", Currency::fromScaled(line.taxInclusive * 10000));
            detail->EnableControls();
            // Completes this line before the loop appends the next one; header and lines each need
            // their own Post.
            detail->Post();
            seq += 1000;
        }
        // Writes the header and its lines together. Any error raised here or by a field above
        // passes to the caller, which then has to call Close before it goes on with the same
        // object.
        bizObject->Save();
    }
};

// Runs the SQL through the server and opens the returned packet in a dataset that the caller owns.
// The text goes to Execute as it stands, so values placed in it must not contain quotes.
std::unique_ptr<plat::ClientDataSet> query(const DemoCompany &company, const QString &sql)
{
    return openPacket(company.server()->DBManager()->Execute(sql));
}

// The table name is put straight into the SQL, so pass fixed names. The alias N gives the result
// column a name that FieldByName can find.
int count(const DemoCompany &company, const QString &table)
{
    auto r = query(company, QStringLiteral("SELECT count(*) AS N FROM %1").arg(table));
    return r->FieldByName(QStringLiteral("N"))->AsInteger();
}

// Reads the row the dataset stands on, so with several rows the caller must first move with First
// or Next.
QString text(const plat::ClientDataSet &set, const char *field)
{
    return set.FieldByName(QString::fromLatin1(field))->AsString();
}

// The first line is plain. The second takes the special cases: a blank location, tax included, and
// a unit price with five decimals, which a Currency rounds from 415.12345 to 415.1235.
const QList<StockLine> TwoLines = {
    {QStringLiteral("MSE-WL01"), QStringLiteral("WH-NORTH"), money("2"), money("28.5"), money("57"),
     money("5.7"), 0},
    {QStringLiteral("CBL-CAT6"), QStringLiteral("  "), money("1"), money("415.12345"),
     money("415.12"), money("0"), 1},
};

} // namespace

// Lets QTest carry a Variant in a data column, as valueOfTheWrongKindIsRefused needs. The macro
// must stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(plat::Variant)

class TestPosting : public QObject
{
    Q_OBJECT
private slots:
    void postedStockDocumentReadsBack()
    {
        DemoCompany company;
        Poster poster(company, QStringLiteral("PH_PI"));
        poster.postStockDocument(QStringLiteral("IV-20240101"), QStringLiteral("400-B001"), false,
                                 TwoLines);

        auto header =
            query(company, QStringLiteral("SELECT * FROM PH_PI WHERE DOCNO='IV-20240101'"));
        // Exactly one row also means that the header values read below belong to the posted
        // document and not to an older one.
        QCOMPARE(header->RecordCount(), 1);
        QCOMPARE(text(*header, "CODE"), QStringLiteral("400-B001"));
        QCOMPARE(text(*header, "COMPANYNAME"), QStringLiteral("Sent Name"));
        QCOMPARE(text(*header, "AREA"), QStringLiteral("PG"));
        QCOMPARE(text(*header, "TERMS"), QStringLiteral("7 DAYS"));
        QCOMPARE(text(*header, "ADDRESS2"), QString());
        QCOMPARE(text(*header, "PROJECT"), QStringLiteral("RETAIL"));
        QCOMPARE(header->FieldByName(QStringLiteral("DOCDATE"))->Value().toDate(),
                 QDate(2024, 3, 4));
        QCOMPARE(header->FieldByName(QStringLiteral("POSTDATE"))->Value().toDate(),
                 QDate(2024, 3, 5));
        // The text shows the scale of the column, not of the value sent: six decimals for the
        // rate, and two for the amount, where 1234.5 becomes "1234.50".
        QCOMPARE(text(*header, "CURRENCYRATE"), QStringLiteral("4.123500"));
        QCOMPARE(text(*header, "DOCAMT"), QStringLiteral("1234.50"));
        // Booleans are sent and letters come back: false is stored as F and true as T.
        QCOMPARE(text(*header, "CANCELLED"), QStringLiteral("F"));
        QCOMPARE(text(*header, "TRANSFERABLE"), QStringLiteral("T"));
        // Never sent by posting: taken from the supplier.
        QCOMPARE(text(*header, "CURRENCYCODE"), QStringLiteral("MYR"));
        QVERIFY(header->FieldByName(QStringLiteral("DOCKEY"))->AsInteger() > 0);

        // Joining on DOCKEY proves that the lines carry the key given to the header; lines still
        // holding the -1 they were sent with would not be found.
        auto lines =
            query(company,
                  QStringLiteral("SELECT L.* FROM PH_PIDTL L JOIN PH_PI H ON H.DOCKEY = L.DOCKEY "
                                 "WHERE H.DOCNO='IV-20240101' ORDER BY L.SEQ"));
        QCOMPARE(lines->RecordCount(), 2);
        lines->First();
        QCOMPARE(text(*lines, "ITEMCODE"), QStringLiteral("MSE-WL01"));
        QCOMPARE(text(*lines, "SEQ"), QStringLiteral("1000"));
        QCOMPARE(text(*lines, "LOCATION"), QStringLiteral("WH-NORTH"));
        // Quantities and unit prices come back with eight decimals, although a Currency carries no
        // more than four.
        QCOMPARE(text(*lines, "QTY"), QStringLiteral("2.00000000"));
        QCOMPARE(text(*lines, "TAXRATE"), QStringLiteral("10%"));
        QCOMPARE(text(*lines, "TAXAMT"), QStringLiteral("5.70"));
        QCOMPARE(text(*lines, "DESCRIPTION3"), QStringLiteral("first\r\nsecond"));
        QCOMPARE(text(*lines, "TAXINCLUSIVE"), QStringLiteral("0"));
        QVERIFY(lines->FieldByName(QStringLiteral("DTLKEY"))->AsInteger() > 0);
        lines->Next();
        QCOMPARE(text(*lines, "ITEMCODE"), QStringLiteral("CBL-CAT6"));
        QCOMPARE(text(*lines, "LOCATION"), QString());
        // Sent as 415.12345 and rounded to four decimals before it reached the table, so the last
        // four of the eight digits are zeros.
        QCOMPARE(text(*lines, "UNITPRICE"), QStringLiteral("415.12350000"));
        QCOMPARE(text(*lines, "TAXINCLUSIVE"), QStringLiteral("1"));
    }

    // Text columns count characters: a document number of twenty characters is stored whole, in
    // any script and also outside the Basic Multilingual Plane; one more character is refused.
    void textColumnsCountCharacters_data()
    {
        // One UTF-16 unit but three bytes in UTF-8, so twenty of them take 60 bytes. A limit that
        // counted bytes would refuse the row that must be taken.
        const QString han = QStringLiteral("\u53D1");
        // A surrogate pair: twenty of these are 40 QChars and 80 UTF-8 bytes. A check on
        // QString::size() would see 40 and wrongly refuse them.
        const QString extB = QStringLiteral("\U000284A2");
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<bool>("taken");
        QTest::newRow("twenty Chinese characters") << han.repeated(20) << true;
        QTest::newRow("twenty characters outside the BMP") << extB.repeated(20) << true;
        // The c and its combining mark are two code points. The text must come back in this form,
        // because QString compares code units and a composed letter would be unequal.
        QTest::newRow("with combining marks") << QStringLiteral("Fakturac\u030C. 1") << true;
        QTest::newRow("twenty-one Chinese characters") << han.repeated(21) << false;
        QTest::newRow("twenty-one outside the BMP") << extB.repeated(21) << false;
    }
    void textColumnsCountCharacters()
    {
        QFETCH(QString, docNo);
        QFETCH(bool, taken);
        DemoCompany company;
        Poster poster(company, QStringLiteral("PH_PI"));
        try {
            poster.postStockDocument(docNo, QStringLiteral("400-B001"), false, TwoLines);
            // Reaching this line means the number was accepted, which is a failure for the rows
            // with twenty-one characters.
            QVERIFY(taken);
        } catch (const plat::AutomationError &e) {
            QVERIFY2(!taken, qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("longer than 20 characters")),
                     qPrintable(e.Message()));
            // Drops the half-filled document. The refusal can come from any step of the posting,
            // so the object may still hold a new document here.
            poster.bizObject->Close();
        }
        auto header =
            query(company, QStringLiteral("SELECT DOCNO FROM PH_PI WHERE DOCNO='%1'").arg(docNo));
        // Looks in the table in both cases, so a refused number must also have left no header
        // behind, for instance one cut to twenty characters.
        QCOMPARE(header->RecordCount(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(text(*header, "DOCNO"), docNo);
    }

    void unsentCompanyDetailsComeFromTheCompany()
    {
        DemoCompany company;
        Poster poster(company, QStringLiteral("PH_PI"));
        // With true, neither the company details nor the delivery address are sent. 400-L001 has a
        // foreign currency and details unlike the "Sent" texts, so the source of each value is
        // clear.
        poster.postStockDocument(QStringLiteral("IV-20240101"), QStringLiteral("400-L001"), true,
                                 TwoLines);
        auto header =
            query(company, QStringLiteral("SELECT * FROM PH_PI WHERE DOCNO='IV-20240101'"));
        QCOMPARE(text(*header, "COMPANYNAME"), QStringLiteral("Lion City Electronics Pte Ltd"));
        QCOMPARE(text(*header, "ADDRESS1"), QStringLiteral("2 Kallang Avenue"));
        QCOMPARE(text(*header, "AREA"), QStringLiteral("SG"));
        QCOMPARE(text(*header, "AGENT"), QStringLiteral("SARAH"));
        QCOMPARE(text(*header, "TERMS"), QStringLiteral("60 DAYS"));
        QCOMPARE(text(*header, "CURRENCYCODE"), QStringLiteral("SGD"));
        // The delivery address is filled in as well, and here it is the same street as ADDRESS1.
        QCOMPARE(text(*header, "DADDRESS1"), QStringLiteral("2 Kallang Avenue"));
    }

    // Sends no DOCNO, only the outside number in DOCNOEX, and expects the server to number the
    // documents itself. Field names are in mixed case here, which works because FindField ignores
    // case.
    void accountDocumentWithoutNumberIsNumbered()
    {
        DemoCompany company;
        auto biz = company.server()->BizObjects()->Find(QStringLiteral("AR_IV"));
        auto main = biz->DataSets()->Find(QStringLiteral("MainDataSet"));
        auto detail = biz->DataSets()->Find(QStringLiteral("cdsDocDetail"));
        // Two documents through the same business object show that New can follow Save and that
        // the number moves on by one.
        for (int doc = 0; doc < 2; ++doc) {
            biz->New();
            main->FindField(QStringLiteral("Code"))->SetAsString(QStringLiteral("300-C001"));
            main->FindField(QStringLiteral("DocKey"))->SetValue(std::int8_t(-1));
            main->FindField(QStringLiteral("DOCNOEX"))
                ->SetAsString(QStringLiteral("INV-700%1").arg(doc));
            main->FindField(QStringLiteral("DocDate"))->SetValue(QDate(2024, 4, 1));
            // A null posting date is not stored as null: it reads back as the document date,
            // 2024-04-01.
            main->FindField(QStringLiteral("PostDate"))->SetValue(Variant::null());
            main->FindField(QStringLiteral("DESCRIPTION"))
                ->SetAsString(QStringLiteral("Customer Invoice"));
            main->FindField(QStringLiteral("CurrencyRate"))->SetValue(money("3.5123"));
            main->FindField(QStringLiteral("DocAmt"))->SetValue(money("165"));
            // An amount sent as the text "0" is converted by the field and reads back as "0.00".
            main->FindField(QStringLiteral("PaymentAmt"))->SetValue(QStringLiteral("0"));
            main->FindField(QStringLiteral("Cancelled"))->SetValue(false);
            main->Post();
            detail->Append();
            detail->FindField(QStringLiteral("DtlKey"))->SetValue(std::int8_t(-1));
            detail->FindField(QStringLiteral("DocKey"))->SetValue(std::int8_t(-1));
            detail->FindField(QStringLiteral("Account"))->SetAsString(QStringLiteral("500-200"));
            detail->FindField(QStringLiteral("Description"))
                ->SetAsString(QStringLiteral("Service"));
            detail->FindField(QStringLiteral("TAX"))->SetAsString(QStringLiteral("SR"));
            detail->FindField(QStringLiteral("TAXRate"))->SetAsString(QStringLiteral("10%"));
            detail->FindField(QStringLiteral("Amount"))->SetValue(money("150"));
            detail->FindField(QStringLiteral("TAXAMT"))->SetValue(money("15"));
            detail->DisableControls();
            detail->FindField(QStringLiteral("TAXINCLUSIVE"))->SetValue(money("0"));
            detail->EnableControls();
            detail->Post();
            biz->Save();
        }
        // DOCNOEX picks out the two new documents, and the order by DOCKEY puts the one saved
        // first in front, so the numbers below can be checked in turn.
        auto docs = query(
            company,
            QStringLiteral("SELECT DOCNO, DOCNOEX, POSTDATE, TERMS, AGENT, PAYMENTAMT FROM AR_IV "
                           "WHERE DOCNOEX LIKE 'INV-700%' ORDER BY DOCKEY"));
        QCOMPARE(docs->RecordCount(), 2);
        QCOMPARE(text(*docs, "DOCNO"), QStringLiteral("ARIV-00001"));
        QCOMPARE(text(*docs, "POSTDATE"), QStringLiteral("2024-04-01"));
        // TERMS and AGENT were not set above, so the values here were filled in by Save.
        QCOMPARE(text(*docs, "TERMS"), QStringLiteral("30 DAYS"));
        QCOMPARE(text(*docs, "AGENT"), QStringLiteral("RAJ"));
        QCOMPARE(text(*docs, "PAYMENTAMT"), QStringLiteral("0.00"));
        docs->Next();
        QCOMPARE(text(*docs, "DOCNO"), QStringLiteral("ARIV-00002"));
    }

    void failedSaveStoresNothing_data()
    {
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Relies on the demo company already holding IV-20240103; the other two rows use a free
        // number so that the company code is the one thing wrong.
        QTest::newRow("duplicate number")
            << "IV-20240103"
            << "400-B001"
            << "Document number 'IV-20240103' already exists in PH_PI";
        QTest::newRow("unknown company") << "IV-20249999"
                                         << "400-ZZZZ"
                                         << "Company code '400-ZZZZ' does not exist in AP_Supplier";
        // 300-A001 is a code that sales documents accept, so this row shows that the lookup for a
        // purchase goes to the suppliers and not to any company of that code.
        QTest::newRow("customer as supplier")
            << "IV-20249999"
            << "300-A001"
            << "Company code '300-A001' does not exist in AP_Supplier";
    }

    void failedSaveStoresNothing()
    {
        QFETCH(QString, docNo);
        QFETCH(QString, code);
        QFETCH(QString, message);
        DemoCompany company;
        // The demo company already has documents, so the tests compare with counts taken
        // beforehand and not with fixed numbers.
        const int documents = count(company, QStringLiteral("PH_PI"));
        const int lines = count(company, QStringLiteral("PH_PIDTL"));
        Poster poster(company, QStringLiteral("PH_PI"));
        try {
            poster.postStockDocument(docNo, code, false, TwoLines);
            QFAIL("Save stored the document");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(), message);
        }
        // Ends the failed document, so that the second posting below starts clean on the same
        // Poster.
        poster.bizObject->Close();
        QCOMPARE(count(company, QStringLiteral("PH_PI")), documents);
        QCOMPARE(count(company, QStringLiteral("PH_PIDTL")), lines);
        // The business object goes on working after the failure.
        poster.postStockDocument(QStringLiteral("IV-20240102"), QStringLiteral("400-B001"), true,
                                 TwoLines);
        // One header and two lines more: had parts of the failed document been kept, these
        // differences would be larger.
        QCOMPARE(count(company, QStringLiteral("PH_PI")), documents + 1);
        QCOMPARE(count(company, QStringLiteral("PH_PIDTL")), lines + 2);
    }

    void keptStatementsAreResetAfterEachUse()
    {
        // Saving keeps its statements on the connection; a query left mid-way would hold a read
        // snapshot and keep later writers and checkpoints waiting.
        DemoCompany company;
        vantora::SqliteDb db(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite);
        const QString sql = QStringLiteral("SELECT Code FROM AP_Supplier WHERE Code = ?1");
        sqlite3_stmt *handle = nullptr;
        {
            // The StatementUse lives in this block alone. Leaving the block is what ends the use
            // and resets the statement.
            vantora::StatementUse use = db.cached(sql);
            use->bind(1, QStringLiteral("400-B001"));
            // Fetches the one row but does not step on to the end, so SQLite still counts the
            // statement as running. That is the state the reset has to clear.
            QVERIFY(use->step());
            handle = use->handle();
            QVERIFY(sqlite3_stmt_busy(handle));
        }
        // The handle may still be asked after the block because the connection keeps the
        // statement; it is reset, not finalized.
        QVERIFY(!sqlite3_stmt_busy(handle));
        vantora::StatementUse again = db.cached(sql);
        // The same handle shows that the second request for this SQL reused the prepared statement
        // and did not prepare a new one.
        QCOMPARE(again->handle(), handle);
        // A new value must take the place of the old one: with 400-B001 still bound, the step
        // would find a row again.
        again->bind(1, QStringLiteral("NO-SUCH"));
        QVERIFY(!again->step());
    }

    void closeStoresNothing()
    {
        DemoCompany company;
        const int documents = count(company, QStringLiteral("SL_SO"));
        const int lines = count(company, QStringLiteral("SL_SODTL"));
        Poster poster(company, QStringLiteral("SL_SO"));
        // Builds a document with a posted header and a posted line, so that Save is the only step
        // left out before Close.
        poster.bizObject->New();
        poster.main->FindField(QStringLiteral("CODE"))->SetAsString(QStringLiteral("300-A001"));
        poster.main->Post();
        poster.detail->Append();
        poster.detail->FindField(QStringLiteral("ITEMCODE"))->SetAsString(QStringLiteral("MON-24"));
        poster.detail->Post();
        poster.bizObject->Close();
        // Close ended the document, so Save has nothing to store and must say so instead of
        // quietly doing nothing.
        try {
            poster.bizObject->Save();
            QFAIL("Save after Close stored something");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("There is no new SL_SO document to save (call New first)"));
        }
        // The datasets refuse changes as well once the document is closed; New is needed before a
        // field can be set again.
        QVERIFY_THROWS_EXCEPTION(
            plat::AutomationError,
            poster.main->FindField(QStringLiteral("CODE"))->SetAsString(QStringLiteral("x")));
        QCOMPARE(count(company, QStringLiteral("SL_SO")), documents);
        QCOMPARE(count(company, QStringLiteral("SL_SODTL")), lines);
    }

    void unknownFieldIsNamed()
    {
        DemoCompany company;
        Poster poster(company, QStringLiteral("SL_IV"));
        poster.bizObject->New();
        try {
            poster.detail->FindField(QStringLiteral("NoSuchField"));
            QFAIL("an unknown field was found");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Field 'NoSuchField' not found"));
        }
        // Names are matched without regard to case.
        QCOMPARE(poster.main->FindField(QStringLiteral("docno"))->FieldName(),
                 QStringLiteral("DOCNO"));
    }

    void valueOfTheWrongKindIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Variant>("value");
        // The rows pair a field with a value of a type or size it cannot hold. Some have a
        // convertible type, such as text for a date, and fail on their content alone.
        QTest::newRow("text in a date") << "DOCDATE" << Variant(QStringLiteral("next week"));
        QTest::newRow("amount in a date") << "DOCDATE" << Variant(money("12"));
        QTest::newRow("word in an amount") << "DOCAMT" << Variant(QStringLiteral("a lot"));
        QTest::newRow("date in an amount") << "DOCAMT" << Variant(QDate(2024, 1, 1));
        // Seventeen digits: in ten-thousandths this would be about 1.2e20, beyond the 9.2e18 or so
        // that a signed 64-bit integer can hold.
        QTest::newRow("amount too large")
            << "DOCAMT" << Variant(QStringLiteral("12345678901234567"));
        // A key is a whole number, so 1.5 has to be refused and not rounded or cut to 1.
        QTest::newRow("fraction in a key") << "DOCKEY" << Variant(1.5);
        // Eleven letters are more than CODE takes, while the company codes of eight characters
        // used in the other tests fit.
        QTest::newRow("text too long") << "CODE" << Variant(QStringLiteral("ABCDEFGHIJK"));
        QTest::newRow("bytes in a text") << "DESCRIPTION" << Variant(QByteArray("\x01\x02", 2));
    }

    void valueOfTheWrongKindIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(Variant, value);
        DemoCompany company;
        Poster poster(company, QStringLiteral("SL_IV"));
        poster.bizObject->New();
        auto f = poster.main->FindField(field);
        // Kept to show afterwards that a refused value leaves the field as New set it, with no
        // partly converted value in its place.
        const Variant before = f->Value();
        try {
            f->SetValue(value);
            QFAIL("the value was taken");
        } catch (const plat::AutomationError &e) {
            // The message must name the field as well as the refusal, so DOCDATE gives a text that
            // starts with "Field 'DOCDATE' cannot take the value".
            QVERIFY2(e.Message().startsWith(
                         QStringLiteral("Field '%1' cannot take the value").arg(field)),
                     qPrintable(e.Message()));
        }
        QVERIFY(f->Value() == before);
    }

    void lockedDatabaseFailsClearlyAndStoresNothing()
    {
        DemoCompany company;
        const int documents = count(company, QStringLiteral("PH_PI"));
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(company.databasePath().toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its
        // first write, and Save would go through.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        Poster poster(company, QStringLiteral("PH_PI"));
        try {
            poster.postStockDocument(QStringLiteral("IV-20240101"), QStringLiteral("400-B001"),
                                     true, TwoLines);
            QFAIL("Save went through a locked database");
        } catch (const plat::AutomationError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("is locked by another user")),
                     qPrintable(e.Message()));
        }
        // Readers are not held up by the writer.
        QCOMPARE(count(company, QStringLiteral("PH_PI")), documents);
        // The lock is given up only after the count above, which has to run while the other
        // connection still holds it.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    void databaseThatCannotBeWrittenIsNamed_data()
    {
        QTest::addColumn<bool>("readOnly"); // else the disk is full
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only database") << true << "cannot be written";
        QTest::newRow("full disk") << false << "cannot be read or written";
    }

    void databaseThatCannotBeWrittenIsNamed()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, cause);
        DemoCompany company;
        const int documents = count(company, QStringLiteral("PH_PI"));
        const QString database = company.databasePath();
        // Remembered so that the read-only case can put the file back as it was before the last
        // count.
        const QFile::Permissions permissions = QFile::permissions(database);
        // Stays empty when the posting throws nothing, and the comparison at the end then fails,
        // so no QFAIL is needed inside the try.
        QString failure;
        {
            // A connection opened before the change would keep writing through its handle.
            std::optional<Poster> poster;
            // Declared outside the branches so that they last through the posting. They are
            // destroyed in reverse order at the end of the block, the file size limit first and
            // the poster last, before the permissions are restored.
            std::optional<PermissionsBind> permissionsBind;
            std::optional<FileSizeLimit> fullDisk;
            if (readOnly) {
                QVERIFY(QFile::setPermissions(database, QFile::ReadOwner));
                permissionsBind.emplace();
                poster.emplace(company, QStringLiteral("PH_PI"));
            } else {
                // Here the poster comes first, so that the limit set next meets the saving and not
                // the opening of the company.
                poster.emplace(company, QStringLiteral("PH_PI"));
                fullDisk.emplace(0);
            }
            try {
                poster->postStockDocument(QStringLiteral("IV-20240101"), QStringLiteral("400-B001"),
                                          true, TwoLines);
            } catch (const plat::AutomationError &e) {
                failure = e.Message();
            }
        }
        QFile::setPermissions(database, permissions);
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // path cannot be taken for a place marker.
        const QString expected =
            QStringLiteral("The company database \"%1\" %2").arg(database, cause);
        QVERIFY2(failure.startsWith(expected), qPrintable(failure));
        QCOMPARE(count(company, QStringLiteral("PH_PI")), documents);
    }

    void stockItemAndItsUnits()
    {
        DemoCompany company;
        auto item = company.server()->BizObjects()->Find(QStringLiteral("ST_ITEM"));
        auto uom = item->DataSets()->Find(QStringLiteral("cdsUOM"));
        const Variant key = item->FindKeyByRef(QStringLiteral("Code"), QStringLiteral("MSE-WL01"));
        QCOMPARE(key.toInt64(), std::int64_t(2));
        // A code that does not exist gives a null key, whereas an unknown field name, tried
        // further down, throws. Callers have to check for null before they use the key.
        QVERIFY(item->FindKeyByRef(QStringLiteral("Code"), QStringLiteral("NO-SUCH")).isNull());
        // The key goes in as text, and it must be set before Open, which reads it to choose the
        // item.
        item->Params()->Find(QStringLiteral("DocKey"))->SetValue(key.toText());
        item->Open();
        QCOMPARE(packetColumn(uom->XMLData(), QStringLiteral("UOM")), (QStringList{"UNIT", "CTN"}));
        // The filter works on a dataset opened from the packet, not on the server's own.
        // RecordCount then counts the rows that pass: CTN alone, one of the two units.
        auto units = openPacket(uom->XMLData());
        units->SetFilter(QStringLiteral("UOM='CTN'"));
        units->SetFiltered(true);
        QCOMPARE(units->RecordCount(), 1);

        // An empty key is refused by Open with an exception; it does not open an empty item.
        item->Params()->Find(QStringLiteral("DocKey"))->SetValue(QString());
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, item->Open());
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError,
                                 item->FindKeyByRef(QStringLiteral("Nope"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError,
                                 item->Params()->Find(QStringLiteral("Nope")));
        // Stock items can be looked up and opened here but not created: New throws for this
        // business object.
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, item->New());
    }

    // What Save stores follows each business object's own tables: documents of two types in
    // turn, then the same type in a company whose tables differ (a header column less, a line
    // column more), each company in a program started anew on it.
    void typesAndTablesInTurn_data()
    {
        QTest::addColumn<bool>("otherTablesFirst");
        // Both orders are tested because a table layout remembered from the first company would do
        // harm in the second, and whether a column is then missing or extra depends on the order.
        QTest::newRow("other tables first") << true;
        QTest::newRow("other tables last") << false;
    }
    void typesAndTablesInTurn()
    {
        QFETCH(bool, otherTablesFirst);
        // Makes two passes, each with its own company: true then false for the first row, false
        // then true for the second.
        for (const bool otherTables : {otherTablesFirst, !otherTablesFirst}) {
            DemoCompany company;
            if (otherTables) {
                // This connection ends with the block, and the tables are changed before the first
                // Poster is made, so posting meets the new layout from the start.
                vantora::SqliteDb db(company.databasePath(), vantora::SqliteDb::Mode::ReadWrite);
                // Neither LOCALDOCAMT nor BATCH is set by postStockDocument, so both layouts must
                // store the same visible values.
                db.exec(QStringLiteral("ALTER TABLE PH_PI DROP COLUMN LOCALDOCAMT"));
                db.exec(QStringLiteral("ALTER TABLE PH_PIDTL ADD COLUMN BATCH VARCHAR(10)"));
            }
            Poster(company, QStringLiteral("PH_PI"))
                .postStockDocument(QStringLiteral("IV-T1"), QStringLiteral("400-B001"), false,
                                   TwoLines);
            // An order between two invoices makes the server change tables and back. It gets the
            // second line alone, which is therefore numbered 1000 and not 2000.
            Poster(company, QStringLiteral("SL_SO"))
                .postStockDocument(QStringLiteral("SO-T1"), QStringLiteral("300-A001"), false,
                                   TwoLines.mid(1));
            // Returns to the first type with the company details left out, so values kept from
            // IV-T1, such as "Sent Name", would show up in IV-T2.
            Poster(company, QStringLiteral("PH_PI"))
                .postStockDocument(QStringLiteral("IV-T2"), QStringLiteral("400-L001"), true,
                                   TwoLines.mid(0, 1));

            // Joins the columns of a line and its header into one text. In SQL a null in any of
            // them makes the whole text null, so a column that was not stored spoils the
            // comparison. Both %1 places take the type, giving PH_PI and PH_PIDTL.
            const auto documents = [&](const QString &type) {
                return booksColumn(
                    company.databasePath(),
                    QStringLiteral("SELECT H.DOCNO || ' ' || H.CODE || ' ' || H.COMPANYNAME || ' ' "
                                   "|| H.DOCAMT || ' ' || H.VALIDITY || ' ' || H.DOCREF1 || ' ' || "
                                   "H.DOCREF4 || ' ' || H.NOTE || ' ' || D.SEQ || ' ' || "
                                   "D.ITEMCODE || ' ' || D.UNITPRICE || ' ' || D.TAXRATE FROM %1 H "
                                   "JOIN %1DTL D ON D.DOCKEY = H.DOCKEY WHERE H.DOCNO LIKE '%-T%' "
                                   "ORDER BY H.DOCNO, D.SEQ")
                        .arg(type));
            };
            const QString sent = "400-B001 Sent Name 1234.5 30 days R-DOCREF1 R-DOCREF4 note text";
            // The header values repeat for each line of a document, so IV-T1 gives two rows.
            // Amounts appear as stored, 1234.5, without the padding to "1234.50" that the server's
            // packets add.
            QCOMPARE(documents("PH_PI"),
                     QStringList({"IV-T1 " + sent + " 1000 MSE-WL01 28.5 10%",
                                  "IV-T1 " + sent + " 2000 CBL-CAT6 415.1235 10%",
                                  "IV-T2 400-L001 Lion City Electronics Pte Ltd 1234.5 30 days "
                                  "R-DOCREF1 R-DOCREF4 note text 1000 MSE-WL01 28.5 10%"}));
            QCOMPARE(documents("SL_SO"),
                     QStringList({"SO-T1 300-A001 Sent Name 1234.5 30 days R-DOCREF1 R-DOCREF4 "
                                  "note text 1000 CBL-CAT6 415.1235 10%"}));
        }
    }

    void unknownObjectsFail()
    {
        DemoCompany company;
        auto server = company.server();
        try {
            server->BizObjects()->Find(QStringLiteral("XX_YY"));
            QFAIL("an unknown business object was found");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Business object 'XX_YY' not found"));
        }
        auto biz = server->BizObjects()->Find(QStringLiteral("PH_PI"));
        // The business object exists, so this exception comes from the dataset lookup, which
        // throws for an unknown name just as the object lookup does.
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError,
                                 biz->DataSets()->Find(QStringLiteral("cdsNothing")));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc file has to be
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting.moc"
