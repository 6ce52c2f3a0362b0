/*
 * Runs the posting of loaded documents against a fresh demo company for each test and checks it
 * from two sides: the log of calls made on the server, and what SQL then finds in the company's
 * tables. Test rows are built as value maps, appended to header and line datasets, and sent either
 * field by field through SendFields or as a whole job through PostMarkedDocuments. The field tests
 * open a document with New, and for a line also Append, before sending anything. The job tests
 * cover the loop itself: marks, line filter, progress window, failures and signals to views.
 */
#include "DemoCompany.h"
#include "PostingDataSets.h"
#include "RecordingBizApp.h"
#include "import/DocumentPosting.h"
#include "platform/automation/AutomationError.h"
#include "platform/dataset/Field.h"
#include "support/feedback/FeedbackWindows.h"

#include <QProgressBar>
#include <QtTest>

using plat::Variant;

namespace {

// A purchase invoice as another company's sales invoice arrives, after Change.
Values stockHeader(int docKey, const QString &docNo, const QString &checked = "T")
{
    // Several values are chosen to make a conversion visible. The rate 4.123456 must come out as
    // 4.1235, the two dates differ by a day so that a swap would show, and "F" and "T" must turn
    // into booleans. Columns left out here, such as ADDRESS2 or FAX1, are still expected to be
    // sent, as empty text.
    return {
        {"Checked", checked},
        {"DOCKEY", std::int32_t(docKey)},
        {"DOCNO", docNo},
        {"DOCNOEX", "EX-" + docNo},
        {"DOCDATE", QDate(2024, 3, 4)},
        {"POSTDATE", QDate(2024, 3, 5)},
        {"CODE", u"400-B001"},
        {"COMPANYNAME", u"Brightwater Supplies"},
        {"ADDRESS1", u"7 Jalan Kilang 2"},
        {"PHONE1", u"03-7955 2100"},
        {"ATTENTION", u"Sales Desk"},
        {"AREA", u"KL"},
        {"AGENT", u"ALAN"},
        {"TERMS", u"30 DAYS"},
        {"PROJECT", u"----"},
        {"CURRENCYCODE", u"SGD"},
        {"CURRENCYRATE", money("4.123456")},
        {"DESCRIPTION", "Sales invoice " + docNo},
        {"CANCELLED", u"F"},
        {"DOCAMT", money("1234.50")},
        {"VALIDITY", u"30 days"},
        {"DELIVERYTERM", u"Ex-works"},
        {"DOCREF1", u"REF-1"},
        {"BRANCHNAME", u"Receiving Bay 2"},
        {"DADDRESS1", u"Port Klang"},
        {"DATTENTION", u"Store Keeper"},
        {"DPHONE1", u"03-3168 0000"},
        {"ATTACHMENTS", bytes("att")},
        {"NOTE", bytes("A note")},
        {"TRANSFERABLE", u"T"},
    };
}

Values stockLine(int docKey, int seq, const QString &item, const QString &tax = "TX")
{
    return {
        {"DTLKEY", std::int32_t(docKey * 10 + seq)},
        {"DOCKEY", std::int32_t(docKey)},
        {"SEQ", std::int64_t(seq * 1000)},
        {"NUMBER", QString::number(seq)},
        {"ITEMCODE", item},
        {"LOCATION", u"----"},
        {"PROJECT", u"RETAIL"},
        {"DESCRIPTION", "Line " + QString::number(seq)},
        {"DESCRIPTION3", bytes("Packed\nwith care")},
        {"QTY", money("2.5")},
        {"UOM", u"UNIT"},
        {"RATE", money("1")},
        {"SQTY", money("2.5")},
        {"SUOMQTY", money("2.5")},
        {"UNITPRICE", money("15.555555")},
        {"DISC", u"5%"},
        {"TAX", tax},
        {"TAXRATE", u"10%"},
        {"TAXAMT", money("3.89")},
        {"AMOUNT", money("38.89")},
        {"REMARK1", u"r1"},
        {"TAXINCLUSIVE", std::int32_t(seq == 1 ? 1 : 0)},
    };
}

Values accountHeader(int docKey, const QString &docNo, const QString &checked = "T")
{
    // The rate 1.000049 is just off 1 in the fifth decimal, so rounding to four decimals must give
    // exactly 1. CANCELLED is "T" here, the opposite of the stock header, so the two header tests
    // between them see both booleans. No DOCNOEX is given, which shows that a DOCNOEX sent from
    // this row takes its value from DOCNO.
    return {
        {"Checked", checked},
        {"DOCKEY", std::int32_t(docKey)},
        {"DOCNO", docNo},
        {"CODE", u"400-B001"},
        {"DOCDATE", QDate(2024, 4, 1)},
        {"POSTDATE", QDate(2024, 4, 2)},
        {"TERMS", u"30 DAYS"},
        {"DESCRIPTION", "Customer invoice " + docNo},
        {"AREA", u"KL"},
        {"AGENT", u"ALAN"},
        {"PROJECT", u"RETAIL"},
        {"CURRENCYCODE", u"MYR"},
        {"CURRENCYRATE", money("1.000049")},
        {"DOCAMT", money("315.00")},
        {"CANCELLED", u"T"},
    };
}

Values accountLine(int docKey, int seq, const QString &account)
{
    // PROJECT holds two spaces, so the test of the full field list also proves that a blank code
    // is left out. TAXINCLUSIVE is 0, a value that must still be sent, because zero is not treated
    // as blank.
    return {
        {"DTLKEY", std::int32_t(docKey * 10 + seq)},
        {"DOCKEY", std::int32_t(docKey)},
        {"SEQ", std::int64_t(seq * 1000)},
        {"ACCOUNT", account},
        {"PROJECT", u"  "},
        {"DESCRIPTION", "Service charge " + QString::number(seq)},
        {"TAX", u"TX"},
        {"TAXRATE", u"10%"},
        {"AMOUNT", money("150")},
        {"TAXAMT", money("15")},
        {"TAXINCLUSIVE", std::int32_t(0)},
    };
}

// The values set on one server dataset, in order, without the dataset's name:
// "CODE AsString 400-B001", "DOCKEY Value ShortInt -1", "DisableControls", ...
QStringList assignments(const QStringList &log, const QString &dataSet)
{
    QStringList result;
    // The dot is part of the prefix, so a dataset whose name merely starts with the same letters
    // does not match.
    const QString prefix = dataSet + '.';
    for (const QString &line : log) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        // Lookups, Append and Post are dropped here because they carry none of these marks. The
        // space after AsString matters: an empty value is logged as "STYLEID AsString " and still
        // has to count as an assignment.
        if (rest.contains(" AsString ") || rest.contains(" Value ") || rest.endsWith("Controls"))
            result << rest;
    }
    return result;
}

QStringList fieldNamesSet(const QStringList &log, const QString &dataSet)
{
    // Keeps the order and spelling used in the log, and a field set twice appears twice. Spelling
    // matters to callers: stock headers use "TERMS" while account headers use "Terms", and the
    // comparisons are case-sensitive.
    QStringList names;
    for (const QString &line : assignments(log, dataSet))
        if (!line.endsWith("Controls"))
            names << line.section(' ', 0, 0);
    return names;
}

QStringList query(const DemoCompany &company, const QString &sql, const QString &field)
{
    // Asks the company's own server instead of going through the recording one, so the tests look
    // at stored rows by a separate route from the calls they are checking.
    return packetColumn(company.server()->DBManager()->Execute(sql), field);
}

} // namespace

// Posting of the loaded documents: the fields sent for a header and a line, their conditions
// and conversions, and the loop over the marked documents against a demo company.
class TestDocumentPosting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Every run
    // therefore starts with an empty log and a new company, and the same number, such as PI-T001,
    // can be posted in many tests without clashing with an earlier one.
    void init()
    {
        m_company = std::make_unique<DemoCompany>();
        m_server = std::make_shared<RecordingBizApp>(m_company->server());
    }
    void cleanup()
    {
        // The recorder was built on the company's server, so it is let go before the company.
        m_server.reset();
        m_company.reset();
        // Checked after every test, also after those that expect an exception: a progress window
        // that outlives its posting fails the test that left it behind.
        QCOMPARE(ProgressForm.data(), nullptr);
    }

    // Compares the complete list, so a field that is added, dropped or moved fails the test. The
    // expected list differs from the row in a few ways: DOCKEY is sent as -1 and not as 5000,
    // CURRENCYCODE is not sent at all, and fields with no value go out as empty text.
    void stockHeaderSendsEveryFieldInOrder()
    {
        auto master = makeStockDocuments();
        appendRow(*master, stockHeader(5000, "PI-T001"));
        sendHeader(*master, posting::StockHeaderFields(), {"PH_PI", true, false, QString()});
        QCOMPARE(assignments(m_server->log, "MainDataSet"),
                 QStringList({"DOCNO AsString PI-T001",
                              "DOCKEY Value ShortInt -1",
                              "DOCDATE Value Date 2024-03-04",
                              "POSTDATE Value Date 2024-03-05",
                              "CODE AsString 400-B001",
                              "COMPANYNAME AsString Brightwater Supplies",
                              "ADDRESS1 AsString 7 Jalan Kilang 2",
                              "ADDRESS2 AsString ",
                              "ADDRESS3 AsString ",
                              "ADDRESS4 AsString ",
                              "PHONE1 AsString 03-7955 2100",
                              "FAX1 AsString ",
                              "ATTENTION AsString Sales Desk",
                              "AREA AsString KL",
                              "AGENT AsString ALAN",
                              "TERMS AsString 30 DAYS",
                              "PROJECT AsString ----",
                              "CURRENCYRATE Value Currency 4.1235",
                              "DESCRIPTION AsString Sales invoice PI-T001",
                              "CANCELLED Value Boolean False",
                              "DOCAMT Value Currency 1234.5",
                              "VALIDITY AsString 30 days",
                              "DELIVERYTERM AsString Ex-works",
                              "CC AsString ",
                              "DOCREF1 AsString REF-1",
                              "DOCREF2 AsString ",
                              "DOCREF3 AsString ",
                              "DOCREF4 AsString ",
                              "BRANCHNAME AsString Receiving Bay 2",
                              "DADDRESS1 AsString Port Klang",
                              "DADDRESS2 AsString ",
                              "DADDRESS3 AsString ",
                              "DADDRESS4 AsString ",
                              "DATTENTION AsString Store Keeper",
                              "DPHONE1 AsString 03-3168 0000",
                              "DFAX1 AsString ",
                              "ATTACHMENTS AsString att",
                              "NOTE AsString A note",
                              "TRANSFERABLE Value Boolean True"}));
    }

    // Each row changes one choice or one group of values and names fields that must or must not be
    // sent. The lists are not complete; the order and the full set are covered by the test above.
    void stockHeaderConditions_data()
    {
        QTest::addColumn<QString>("docTable");
        QTest::addColumn<bool>("ownDocNo");
        QTest::addColumn<bool>("useMainInfo");
        QTest::addColumn<QString>("headerDescription");
        QTest::addColumn<bool>("blankCodes");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("description");

        // These fields are left out together when the company's own details are to be used. CODE
        // and PROJECT are not among them and are still sent in that case.
        const QStringList companyDetails = {"COMPANYNAME", "ADDRESS1",  "ADDRESS2",  "ADDRESS3",
                                            "ADDRESS4",    "PHONE1",    "FAX1",      "ATTENTION",
                                            "AREA",        "AGENT",     "TERMS",     "BRANCHNAME",
                                            "DADDRESS1",   "DADDRESS2", "DADDRESS3", "DADDRESS4",
                                            "DATTENTION",  "DPHONE1",   "DFAX1"};
        const QString own = "Sales invoice PI-T001";
        QTest::newRow("own number") << "PH_PI" << true << false << "" << false
                                    << QStringList{"DOCNO", "TRANSFERABLE", "AREA", "PROJECT"}
                                    << QStringList{"DOCNOEX"} << own;
        // With the own number switched off, the document number goes to DOCNOEX and DOCNO is left
        // unset.
        QTest::newRow("their number kept aside")
            << "PH_PI" << false << false << "" << false << QStringList{"DOCNOEX"}
            << QStringList{"DOCNO"} << own;
        QTest::newRow("own company details")
            << "PH_PO" << true << true << "" << false << QStringList{"CODE", "PROJECT", "CC"}
            << companyDetails << own;
        QTest::newRow("blank codes")
            << "PH_PI" << true << false << "" << true << QStringList{"COMPANYNAME"}
            << QStringList{"AREA", "AGENT", "TERMS", "PROJECT"} << own;
        // These four document types take no TRANSFERABLE field. The SL_IV row after them shows
        // that this depends on the type itself and not on every type other than PH_PI.
        for (const char *type : {"SL_CN", "SL_DN", "PH_SC", "PH_SD"})
            QTest::newRow(type) << type << true << false << "" << false << QStringList{"NOTE"}
                                << QStringList{"TRANSFERABLE"} << own;
        QTest::newRow("SL_IV") << "SL_IV" << true << false << "" << false
                               << QStringList{"TRANSFERABLE"} << QStringList{} << own;
        // A header description made of spaces and a tab counts as not given, so the document keeps
        // its own. The next row shows that a usable one replaces it exactly as typed, with its
        // outer spaces.
        QTest::newRow("blank header description")
            << "PH_PI" << true << false << " \t " << false << QStringList{"DESCRIPTION"}
            << QStringList{} << own;
        QTest::newRow("header description, untrimmed")
            << "PH_PI" << true << false << " Imported " << false << QStringList{"DESCRIPTION"}
            << QStringList{} << " Imported ";
    }
    void stockHeaderConditions()
    {
        QFETCH(QString, docTable);
        QFETCH(bool, ownDocNo);
        QFETCH(bool, useMainInfo);
        QFETCH(QString, headerDescription);
        QFETCH(bool, blankCodes);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, description);

        auto master = makeStockDocuments();
        Values header = stockHeader(5000, "PI-T001");
        // Four forms of blank are spread over the four codes: spaces, empty text, null, and a
        // space with a tab. Each of them must keep its field from being sent.
        if (blankCodes) {
            header["AREA"] = u"  ";
            header["AGENT"] = u"";
            header["TERMS"] = Variant::null();
            header["PROJECT"] = u" \t";
        }
        appendRow(*master, header);
        // The document type under test is passed only inside the choices. The server object is the
        // PH_PI one in all rows, through the default argument of sendHeader, so any difference in
        // the fields comes from the choices and not from the object.
        sendHeader(*master, posting::StockHeaderFields(),
                   {docTable, ownDocNo, useMainInfo, headerDescription});
        const QStringList names = fieldNamesSet(m_server->log, "MainDataSet");
        for (const QString &name : present)
            QVERIFY2(names.contains(name), qPrintable(name));
        for (const QString &name : absent)
            QVERIFY2(!names.contains(name), qPrintable(name));
        // Exactly one of the two number fields may be set: the comparison fails when both are
        // present and also when both are missing.
        QVERIFY(names.contains("DOCNO") != names.contains("DOCNOEX"));
        QVERIFY(assignments(m_server->log, "MainDataSet")
                    .contains("DESCRIPTION AsString " + description));
    }

    // The line is sent without a header, which is enough because only the log of the detail
    // dataset is compared. Both keys go out as -1, SEQ is sent as a Currency although the row
    // holds an integer, and UOM is set through Value where the other texts use AsString. The
    // tax-inclusive flag comes last, between DisableControls and EnableControls.
    void stockLineSendsEveryFieldInOrder()
    {
        auto master = makeStockDocuments();
        appendRow(*master, stockHeader(5000, "PI-T001"));
        appendRow(*linesOf(*master), stockLine(5000, 1, "PAPER-A4"));
        const auto target = posting::FindPostingTarget(*m_server, "PH_PI");
        // A line can be appended only to an open document, so New comes first.
        target.bizObject->New();
        target.detailDataSet->Append();
        posting::SendFields(*target.detailDataSet, posting::StockLineFields(), *linesOf(*master),
                            {"PH_PI", true, false, QString()});
        QCOMPARE(assignments(m_server->log, "cdsDocDetail"),
                 QStringList({"DtlKey Value ShortInt -1",
                              "DocKey Value ShortInt -1",
                              "SEQ Value Currency 1000",
                              "STYLEID AsString ",
                              "NUMBER AsString 1",
                              "ITEMCODE AsString PAPER-A4",
                              "LOCATION AsString ----",
                              "PROJECT AsString RETAIL",
                              "DESCRIPTION AsString Line 1",
                              "DESCRIPTION2 AsString ",
                              "DESCRIPTION3 AsString Packed\nwith care",
                              "QTY Value Currency 2.5",
                              "UOM Value String UNIT",
                              "RATE Value Currency 1",
                              "SQTY Value Currency 2.5",
                              "SUOMQTY Value Currency 2.5",
                              "REMARK1 AsString r1",
                              "REMARK2 AsString ",
                              "UNITPRICE Value Currency 15.5556",
                              "DISC AsString 5%",
                              "TAX AsString TX",
                              "TAXRate AsString 10%",
                              "AMOUNT Value Currency 38.89",
                              "TAXAMT Value Currency 3.89",
                              "DisableControls",
                              "TAXINCLUSIVE Value Currency 1",
                              "EnableControls"}));
    }

    // Covers the two line codes that may be left out, one with a space and one with null. ITEMCODE
    // is checked as well, so the test cannot pass merely because nothing was sent.
    void blankLineCodesAreNotSent()
    {
        auto master = makeStockDocuments();
        appendRow(*master, stockHeader(5000, "PI-T001"));
        Values line = stockLine(5000, 1, "PAPER-A4");
        line["LOCATION"] = u" ";
        line["PROJECT"] = Variant::null();
        appendRow(*linesOf(*master), line);
        const auto target = posting::FindPostingTarget(*m_server, "PH_PI");
        target.bizObject->New();
        target.detailDataSet->Append();
        posting::SendFields(*target.detailDataSet, posting::StockLineFields(), *linesOf(*master),
                            {"PH_PI", true, false, QString()});
        const QStringList names = fieldNamesSet(m_server->log, "cdsDocDetail");
        QVERIFY(!names.contains("LOCATION"));
        QVERIFY(!names.contains("PROJECT"));
        QVERIFY(names.contains("ITEMCODE"));
    }

    void accountHeaderSendsEveryFieldInOrder()
    {
        auto master = makeAccountDocuments();
        appendRow(*master, accountHeader(7000, "APPI-T1"));
        // Own numbering is off here, so APPI-T1 is expected under DOCNOEX. The type is given
        // twice: once in the choices, which decide the fields, and once to find the server object.
        sendHeader(*master, posting::AccountHeaderFields(), {"AP_PI", false, false, QString()},
                   "AP_PI");
        QCOMPARE(assignments(m_server->log, "MainDataSet"),
                 QStringList({"Code AsString 400-B001", "DocKey Value ShortInt -1",
                              "DOCNOEX AsString APPI-T1", "DocDate Value Date 2024-04-01",
                              "PostDate Value Date 2024-04-02", "Terms AsString 30 DAYS",
                              "DESCRIPTION AsString Customer invoice APPI-T1", "Area AsString KL",
                              "Agent AsString ALAN", "Project AsString RETAIL",
                              "CurrencyRate Value Currency 1", "DocAmt Value Currency 315",
                              "PaymentAmt Value String 0", "Cancelled Value Boolean True"}));
    }

    // The payment amount goes with invoices and debit notes on both sides, AR_IV, AR_DN, AP_PI and
    // AP_SD, and is left out for AR_CN and AP_SC.
    void paymentAmountByDocumentType_data()
    {
        QTest::addColumn<QString>("docTable");
        QTest::addColumn<bool>("sent");
        QTest::newRow("AR_IV") << "AR_IV" << true;
        QTest::newRow("AR_DN") << "AR_DN" << true;
        QTest::newRow("AR_CN") << "AR_CN" << false;
        QTest::newRow("AP_PI") << "AP_PI" << true;
        QTest::newRow("AP_SD") << "AP_SD" << true;
        QTest::newRow("AP_SC") << "AP_SC" << false;
    }
    void paymentAmountByDocumentType()
    {
        QFETCH(QString, docTable);
        QFETCH(bool, sent);
        auto master = makeAccountDocuments();
        Values header = accountHeader(7000, "X-1");
        // Two further edge cases ride along with every type: blank terms are not sent, while a
        // null CANCELLED is sent as False instead of being skipped.
        header["TERMS"] = u" ";
        header["CANCELLED"] = Variant::null();
        appendRow(*master, header);
        sendHeader(*master, posting::AccountHeaderFields(), {docTable, true, false, " Desc"},
                   docTable);
        const QStringList names = fieldNamesSet(m_server->log, "MainDataSet");
        QCOMPARE(names.contains("PaymentAmt"), sent);
        QVERIFY(!names.contains("Terms"));
        const QStringList sets = assignments(m_server->log, "MainDataSet");
        // The two spaces are intended: one separates the value in the log and the other is the
        // leading space of " Desc", which must not be trimmed.
        QVERIFY(sets.contains("DESCRIPTION AsString  Desc"));
        QVERIFY(sets.contains("Cancelled Value Boolean False"));
    }

    // PROJECT is missing from the expected list because the row holds only spaces there. SEQ is
    // not sent for account lines, unlike stock lines. The tax-inclusive flag is sent even when it
    // is 0, and again between the two Controls calls.
    void accountLineSendsEveryFieldInOrder()
    {
        auto master = makeAccountDocuments();
        appendRow(*master, accountHeader(7000, "X-1"));
        appendRow(*linesOf(*master), accountLine(7000, 1, "900-300"));
        const auto target = posting::FindPostingTarget(*m_server, "AP_PI");
        target.bizObject->New();
        target.detailDataSet->Append();
        posting::SendFields(*target.detailDataSet, posting::AccountLineFields(), *linesOf(*master),
                            {"AP_PI", true, false, QString()});
        QCOMPARE(
            assignments(m_server->log, "cdsDocDetail"),
            QStringList({"DtlKey Value ShortInt -1", "DocKey Value ShortInt -1",
                         "Account AsString 900-300", "Description AsString Service charge 1",
                         "TAX AsString TX", "TAXRate AsString 10%", "Amount Value Currency 150",
                         "TAXAMT Value Currency 15", "DisableControls",
                         "TAXINCLUSIVE Value Currency 0", "EnableControls"}));
    }

    // The middle document is unmarked, so the loop has to step over a row and still pair the third
    // header with its own three lines. Besides the stored rows, the test checks that the line
    // dataset is handed back without filter and with its controls enabled.
    void postsTheMarkedDocumentsWithTheirLines()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "T", {"PAPER-A4", "MON-24"});
        addStockDocument(*master, 5002, "PI-T002", "F", {"KB-US01"});
        addStockDocument(*master, 5003, "PI-T003", "T", {"USB-32G", "HUB-7P", "CHAIR-ERG"});
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        // The counter ends one past the number of rows, marked or not: three rows give 4. The
        // progress test shows the same with four rows and 5.
        QCOMPARE(r, 4);

        QCOMPARE(query(*m_company,
                       "SELECT DOCNO FROM PH_PI WHERE DOCNO LIKE 'PI-T%' ORDER BY DOCNO", "DOCNO"),
                 QStringList({"PI-T001", "PI-T003"}));
        QCOMPARE(query(*m_company,
                       "SELECT D.ITEMCODE FROM PH_PIDTL D JOIN PH_PI H ON H.DOCKEY = D.DOCKEY "
                       "WHERE H.DOCNO = 'PI-T003' ORDER BY D.SEQ",
                       "ITEMCODE"),
                 QStringList({"USB-32G", "HUB-7P", "CHAIR-ERG"}));
        // The rate is read back from the table, so this follows it all the way: 4.123456 in the
        // row, 4.1235 when sent, 4.123500 as stored.
        QCOMPARE(query(*m_company,
                       "SELECT CURRENCYRATE, DESCRIPTION FROM PH_PI WHERE DOCNO = 'PI-T001'",
                       "CURRENCYRATE"),
                 QStringList({"4.123500"}));
        // One New and one Save per marked document, the objects fetched once.
        QCOMPARE(m_server->linesStartingWith("Find ").size(), 1);
        QCOMPARE(m_server->linesStartingWith("New").size(), 2);
        QCOMPARE(m_server->linesStartingWith("Save").size(), 2);
        // Close belongs to the failure path; a posting that succeeds makes no such call.
        QCOMPARE(m_server->linesStartingWith("Close").size(), 0);
        QVERIFY(!linesOf(*master)->Filtered());
        QCOMPARE(linesOf(*master)->Filter(), QString());
        QVERIFY(!linesOf(*master)->ControlsDisabled());
    }

    void progressCountsEveryRow()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "F", {"PAPER-A4"});
        addStockDocument(*master, 5002, "PI-T002", "F", {"KB-US01"});
        addStockDocument(*master, 5003, "PI-T003", "T", {"USB-32G"});
        addStockDocument(*master, 5004, "PI-T004", "F", {"USB-32G"});
        QStringList seen;
        // The hook runs inside the posting, at the moment New is called, which is the only time
        // the progress window exists and can be read. Each entry ties the bar's position to the
        // row the master stands on.
        m_server->onRecord = [&](const QString &line) {
            if (line == "New")
                seen << QString("%1/%2 row %3 %4")
                            .arg(ProgressForm->progressBar()->value())
                            .arg(ProgressForm->progressBar()->maximum())
                            .arg(master->RecNo())
                            .arg(master->FieldByName("DOCNO")->AsString());
        };
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        // Only the third row is marked, so there is a single entry. The bar already stands at 3 of
        // 4, which proves that the two unmarked rows before it were counted too.
        QCOMPARE(seen, QStringList({"3/4 row 3 PI-T003"}));
        QCOMPARE(r, 5);
    }

    void rowMovedWhileTheProgressWindowWaitsIsNotPosted()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "F", {"PAPER-A4"});
        addStockDocument(*master, 5002, "PI-T002", "T", {"KB-US01"});
        addStockDocument(*master, 5003, "PI-T003", "T", {"USB-32G"});
        // A click in the grid while the progress window lets events through.
        QTimer::singleShot(0, master.get(), [&] { master->SetRecNo(1); });
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        QCOMPARE(query(*m_company,
                       "SELECT DOCNO FROM PH_PI WHERE DOCNO LIKE 'PI-T%' ORDER BY DOCNO", "DOCNO"),
                 QStringList({"PI-T002", "PI-T003"}));
    }

    // The job is still prepared and the rows are walked, but no document may be opened on the
    // server when no row is marked.
    void nothingMarkedCreatesNothing()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "F", {"PAPER-A4"});
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        QCOMPARE(m_server->linesStartingWith("New").size(), 0);
        QCOMPARE(query(*m_company, "SELECT DOCNO FROM PH_PI WHERE DOCNO LIKE 'PI-T%'", "DOCNO"),
                 QStringList());
    }

    // An empty line set is valid: the document is saved with its header alone, and no blank line
    // is added on its behalf.
    void documentWithoutLinesIsSavedWithoutAppend()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "T", {});
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        QCOMPARE(m_server->linesStartingWith("cdsDocDetail.Append").size(), 0);
        QCOMPARE(m_server->linesStartingWith("Save").size(), 1);
        QCOMPARE(query(*m_company, "SELECT DOCNO FROM PH_PI WHERE DOCNO = 'PI-T001'", "DOCNO"),
                 QStringList({"PI-T001"}));
    }

    void lineOfAnotherDocumentIsNotSent()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "T", {"PAPER-A4"});
        // This line sits in the same line dataset but carries the key 9999. The posting picks
        // lines by DOCKEY, so it must be skipped, leaving one Append for the two lines present.
        appendRow(*linesOf(*master), stockLine(9999, 2, "MON-24"));
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        QCOMPARE(m_server->linesStartingWith("cdsDocDetail.Append").size(), 1);
        QCOMPARE(query(*m_company,
                       "SELECT D.ITEMCODE FROM PH_PIDTL D JOIN PH_PI H ON H.DOCKEY = D.DOCKEY "
                       "WHERE H.DOCNO = 'PI-T001'",
                       "ITEMCODE"),
                 QStringList({"PAPER-A4"}));
        // The unfiltered lines are all there again.
        QCOMPARE(linesOf(*master)->RecordCount(), 2);
    }

    void accountDocumentsArePosted()
    {
        auto master = makeAccountDocuments();
        appendRow(*master, accountHeader(7001, "APPI-T1"));
        appendRow(*linesOf(*master), accountLine(7001, 1, "900-300"));
        appendRow(*linesOf(*master), accountLine(7001, 2, "900-400"));
        int i = 0;
        // The account job differs from the stock one in its field lists and goes through the same
        // loop, so this test only confirms that headers and lines end up in the account tables.
        posting::PostMarkedDocuments(
            posting::AccountPostingJob(posting::FindPostingTarget(*m_server, "AP_PI"), *master,
                                       *linesOf(*master), {"AP_PI", true, false, QString()}),
            i);
        QCOMPARE(query(*m_company,
                       "SELECT D.ACCOUNT FROM AP_PIDTL D JOIN AP_PI H ON H.DOCKEY = D.DOCKEY "
                       "WHERE H.DOCNO = 'APPI-T1' ORDER BY D.SEQ",
                       "ACCOUNT"),
                 QStringList({"900-300", "900-400"}));
        // The amount was sent as the text "0", and the stored column reads back as 0.00.
        QCOMPARE(
            query(*m_company, "SELECT PAYMENTAMT FROM AP_PI WHERE DOCNO = 'APPI-T1'", "PAYMENTAMT"),
            QStringList({"0.00"}));
    }

    // Each row names a call, which occurrence of it fails, and how many documents are saved by
    // then. The documents have two, two and one lines. The third line Post is therefore the first
    // line of the second document, leaving one saved, while the second tax-inclusive flag still
    // belongs to the first document, leaving none.
    void failureClosesTheDocumentAndKeepsEarlierOnes_data()
    {
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("controlsBracketed");
        QTest::newRow("third Save") << "Save" << 3 << 2 << false;
        // The failure comes from New itself, and Close is still expected as the last call.
        QTest::newRow("New of the second") << "New" << 2 << 1 << false;
        // Lookups happen once per posting, for the first document that sends the field. Occurrence
        // 1 is thus the one that can be hit, and nothing has been saved by then.
        QTest::newRow("a header field looked up")
            << "MainDataSet.FindField CODE" << 1 << 0 << false;
        QTest::newRow("a header field") << "MainDataSet.CODE AsString" << 2 << 1 << false;
        QTest::newRow("a line field looked up")
            << "cdsDocDetail.FindField ITEMCODE" << 1 << 0 << false;
        QTest::newRow("line Post") << "cdsDocDetail.Post" << 3 << 1 << false;
        QTest::newRow("tax-inclusive flag") << "cdsDocDetail.TAXINCLUSIVE" << 2 << 0 << true;
    }
    void failureClosesTheDocumentAndKeepsEarlierOnes()
    {
        QFETCH(QString, failingCall);
        QFETCH(int, occurrence);
        QFETCH(int, saved);
        QFETCH(bool, controlsBracketed);
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "T", {"PAPER-A4", "MON-24"});
        addStockDocument(*master, 5002, "PI-T002", "T", {"KB-US01", "MON-24"});
        addStockDocument(*master, 5003, "PI-T003", "T", {"USB-32G"});
        m_server->failOn(failingCall, occurrence, "Server refused it");
        int r = 0;
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError,
                                 posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r));
        // Close must be the very last call, so nothing else may be sent to the server after the
        // failure.
        QCOMPARE(m_server->log.last(), QString("Close"));
        QCOMPARE(query(*m_company, "SELECT COUNT(*) AS N FROM PH_PI WHERE DOCNO LIKE 'PI-T%'", "N"),
                 QStringList({QString::number(saved)}));
        // Filter, controls and progress window have to be restored on the way out of the
        // exception, just as after a successful posting.
        QVERIFY(!linesOf(*master)->Filtered());
        QCOMPARE(linesOf(*master)->Filter(), QString());
        QVERIFY(!linesOf(*master)->ControlsDisabled());
        QCOMPARE(ProgressForm.data(), nullptr);
        // Only the row that fails between the two Controls calls sets this flag. There,
        // EnableControls must follow even though the assignment threw, or the server's detail
        // dataset would stay disabled.
        if (controlsBracketed) {
            const QStringList detail = assignments(m_server->log, "cdsDocDetail");
            QCOMPARE(detail.last(), QString("EnableControls"));
        }
        // The saved documents are unmarked, the others stay marked for a retry.
        QStringList marks;
        for (master->First(); !master->Eof(); master->Next())
            marks << master->FieldByName("Checked")->AsString();
        // Documents are posted in row order, so the unmarked ones come first. With two saved, the
        // marks read F, F, T.
        QStringList expected(saved, "F");
        expected << QStringList(3 - saved, "T");
        QCOMPARE(marks, expected);
    }

    // The fields are looked up once per Post, but what is sent is decided and read for every
    // document and line anew: a code sent for one is not sent for the next when it is blank there.
    void eachDocumentSendsItsOwnFields()
    {
        auto master = makeStockDocuments();
        const QList<std::pair<QString, QString>> documents = {
            {"PI-T001", "P1"}, {"PI-T002", " "}, {"PI-T003", "P3"}};
        // One entry per line, counted across all documents: WH1 and a blank for the first
        // document, null for the second, WH3 for the third. The empty text is only a sign for null
        // and is replaced when the row is built.
        const QStringList locations = {"WH1", " ", "", "WH3"};
        int docKey = 5001;
        int line = 0;
        for (const auto &[docNo, project] : documents) {
            Values header = stockHeader(docKey, docNo);
            header["PROJECT"] = project;
            appendRow(*master, header);
            // The first document gets two lines and the others one, four in all, to match the four
            // locations. This puts a blank line right after a filled one, both within a document
            // and across two documents.
            for (int seq = 1; seq <= (docKey == 5001 ? 2 : 1); ++seq) {
                Values values = stockLine(docKey, seq, docNo + "-ITEM" + QString::number(seq));
                values["LOCATION"] =
                    locations[line].isEmpty() ? Variant::null() : Variant(locations[line]);
                appendRow(*linesOf(*master), values);
                ++line;
            }
            ++docKey;
        }
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);

        // What each document and each line set, in order.
        QStringList projects;
        QStringList lineFields;
        for (const QString &entry : m_server->log) {
            // New opens an entry for a document and Append one for a line, each starting as "-". A
            // project replaces the dash, while line values are added behind it in the order sent.
            // A dash left alone therefore means that no project was sent. Taking everything from
            // the third word on keeps values that contain spaces whole.
            if (entry == "New")
                projects << "-";
            else if (entry.startsWith("MainDataSet.PROJECT AsString "))
                projects.last() = entry.section(' ', 2);
            else if (entry == "cdsDocDetail.Append")
                lineFields << "-";
            else if (entry.startsWith("cdsDocDetail.LOCATION AsString ") ||
                     entry.startsWith("cdsDocDetail.ITEMCODE AsString "))
                lineFields.last() += ' ' + entry.section(' ', 2);
        }
        QCOMPARE(projects, QStringList({"P1", "-", "P3"}));
        QCOMPARE(lineFields, QStringList({"- PI-T001-ITEM1 WH1", "- PI-T001-ITEM2",
                                          "- PI-T002-ITEM1", "- PI-T003-ITEM1 WH3"}));
        // The stored rows confirm the log: a field that is not sent stays null in the table and
        // does not inherit the value of the document or line before it.
        QCOMPARE(query(*m_company,
                       "SELECT COALESCE(PROJECT, '(none)') AS P FROM PH_PI WHERE DOCNO LIKE "
                       "'PI-T%' ORDER BY DOCNO",
                       "P"),
                 QStringList({"P1", "(none)", "P3"}));
        QCOMPARE(query(*m_company,
                       "SELECT D.ITEMCODE || ' ' || COALESCE(D.LOCATION, '(none)') AS L FROM "
                       "PH_PIDTL D JOIN PH_PI H ON H.DOCKEY = D.DOCKEY WHERE H.DOCNO LIKE 'PI-T%' "
                       "ORDER BY H.DOCNO, D.SEQ",
                       "L"),
                 QStringList({"PI-T001-ITEM1 WH1", "PI-T001-ITEM2 (none)", "PI-T002-ITEM1 (none)",
                              "PI-T003-ITEM1 WH3"}));
        // Each server field was looked up once, for the first document that sent it.
        QCOMPARE(m_server->linesStartingWith("MainDataSet.FindField PROJECT").size(), 1);
        QCOMPARE(m_server->linesStartingWith("MainDataSet.FindField CODE").size(), 1);
        QCOMPARE(m_server->linesStartingWith("cdsDocDetail.FindField LOCATION").size(), 1);
        QCOMPARE(m_server->linesStartingWith("cdsDocDetail.FindField ITEMCODE").size(), 1);
    }

    // The line views are told of the lines once per document, after the line filter is off
    // again: they never see the filtered lines nor each line on the way.
    void lineViewsCatchUpAfterEachDocument()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "PI-T001", "T", {"PAPER-A4", "MON-24", "KB-US01"});
        addStockDocument(*master, 5002, "PI-T002", "T", {"USB-32G"});
        plat::ClientDataSet *lines = linesOf(*master);
        QStringList told;
        // Notes, for each reset, the current document, whether the filter is on and how many lines
        // can be seen. The count covers the lines under the current header, so the four lines
        // added here show up as 3 for PI-T001 and 1 for PI-T002.
        connect(lines, &plat::ClientDataSet::dataReset, this, [&] {
            told << QString("%1 %2 %3")
                        .arg(master->FieldByName("DOCNO")->AsString())
                        .arg(lines->Filtered() ? "filtered" : "all")
                        .arg(lines->RecordCount());
        });
        int rowMoves = 0;
        connect(lines, &plat::ClientDataSet::currentChanged, this, [&] { ++rowMoves; });
        int r = 0;
        posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
        QVERIFY(!lines->ControlsDisabled());
        // Membership is tested instead of the exact list, because additional resets are allowed as
        // long as none of them happens while the filter is on.
        QVERIFY(told.contains("PI-T001 all 3"));
        QVERIFY(told.contains("PI-T002 all 1"));
        QVERIFY2(!told.join(',').contains("filtered"), qPrintable(told.join(',')));
        // The limit grows with the number of resets and not with the number of lines, so row
        // signals sent for each line during the posting would exceed it as documents get longer.
        QVERIFY2(rowMoves <= 2 * told.size(), qPrintable(QString::number(rowMoves)));
    }

    // The first document has a number that PH_PI accepts and the second one that is already taken
    // there. The server's text must reach the caller unchanged, and the first document must remain
    // stored after the second fails.
    void existingNumberFailsInSaveWithTheServersMessage()
    {
        auto master = makeStockDocuments();
        addStockDocument(*master, 5001, "IV-20240101", "T", {"PAPER-A4"});
        addStockDocument(*master, 5002, "IV-20240103", "T", {"MON-24"});
        int r = 0;
        try {
            posting::PostMarkedDocuments(stockJob(*master, "PH_PI"), r);
            // Reached only when no exception was thrown, so a silently accepted duplicate fails
            // the test instead of passing unnoticed.
            QFAIL("the existing number was accepted");
        } catch (const plat::Exception &e) {
            QCOMPARE(e.Message(), QString("Document number 'IV-20240103' already exists in PH_PI"));
        }
        QCOMPARE(query(*m_company, "SELECT DOCNO FROM PH_PI WHERE DOCNO = 'IV-20240101'", "DOCNO"),
                 QStringList({"IV-20240101"}));
    }

    // The type is resolved when the target is looked up, before a job exists. As no document has
    // been opened, there is nothing to close either.
    void unknownDocumentTypeFailsBeforeAnyDocument()
    {
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError,
                                 posting::FindPostingTarget(*m_server, "XX_NONE"));
        QCOMPARE(m_server->linesStartingWith("Close").size(), 0);
        QCOMPARE(m_server->linesStartingWith("New").size(), 0);
    }

private:
    // Sends one header without the posting loop: New, the fields, then Post on the main dataset,
    // with no Save. The type in docTable selects the server object, while the one inside choices
    // decides which fields are sent, and the two may differ. Callers compare the log afterwards.
    void sendHeader(plat::ClientDataSet &master, const QList<posting::PostedField> &fields,
                    const posting::PostingChoices &choices, const QString &docTable = "PH_PI")
    {
        const auto target = posting::FindPostingTarget(*m_server, docTable);
        target.bizObject->New();
        posting::SendFields(*target.mainDataSet, fields, master, choices);
        target.mainDataSet->Post();
    }

    // The header has to be appended before its lines, since the lines are added under the current
    // header row. Lines are numbered from 1, so they get SEQ 1000, 2000 and so on, and the first
    // is the tax-inclusive one. An empty item list gives a document without lines.
    void addStockDocument(plat::ClientDataSet &master, int docKey, const QString &docNo,
                          const QString &checked, const QStringList &items)
    {
        appendRow(master, stockHeader(docKey, docNo, checked));
        int seq = 1;
        for (const QString &item : items)
            appendRow(*linesOf(master), stockLine(docKey, seq++, item));
    }

    // Builds the job with the settings shared by the loop tests: own document numbers, company
    // details taken from the row, and no common description. The server objects are looked up
    // here, once per job, which is why the log holds a single Find line however many documents are
    // posted.
    posting::PostingJob stockJob(plat::ClientDataSet &master, const QString &docTable)
    {
        return posting::StockPostingJob(posting::FindPostingTarget(*m_server, docTable), master,
                                        *linesOf(master), {docTable, true, false, QString()});
    }

    // Declared before the recorder that is built on its server, so that the recorder also goes
    // first if the members are destroyed without cleanup having run.
    std::unique_ptr<DemoCompany> m_company;
    // Shared, because posting works with the recorder as its server while the tests read its log,
    // set its hook and tell it which call should fail.
    std::shared_ptr<RecordingBizApp> m_server;
};

// Supplies main with an application object, which the progress window and the zero timer both
// need. The moc include below it is required because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestDocumentPosting)
#include "tst_documentposting.moc"
