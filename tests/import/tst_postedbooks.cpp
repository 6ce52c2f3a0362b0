/*
 * Posts hand-filled stock and account documents into a fresh demo company and compares what lands
 * in its database, value by value, with a list kept in a file. Each test first notes the highest
 * DOCKEY of its table, then fills header and line data sets, posts them, and dumps the rows whose
 * key lies above the noted one. Both sides become sorted lists of text lines, so the check is a
 * plain list comparison and a failure prints the first unequal pair. The key must be read before
 * the first Post, or new rows would fall outside the dump.
 */
#include "DemoCompany.h"
#include "PostingDataSets.h"
#include "import/DocumentPosting.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QFile>
#include <QtTest>

using plat::Variant;

namespace {

// Every column of the documents (and their lines) that a Post added, one line per column:
// "PH_PI #2 line 1 QTY = real:2.5". Keys are left out (they only count on); the document's own
// number identifies it. Reals are written to their last bit, blobs in hex, line breaks as \r and
// \n; today's date, which the server gives an undated document, reads "<today>".
QStringList storedRows(const DemoCompany &company, const QString &table, int keysBefore)
{
    const QString path = company.databasePath();
    // The column names come from the table's own schema, so a column added to the table turns up
    // in the dump by itself and the comparison fails until the expected file has it too.
    const auto columnsOf = [&](const QString &t) {
        QStringList names = booksColumn(path, QString("SELECT name FROM pragma_table_info('%1') "
                                                      "ORDER BY cid")
                                                  .arg(t));
        names.removeIf([](const QString &n) {
            return n.compare("DOCKEY", Qt::CaseInsensitive) == 0 ||
                   n.compare("DTLKEY", Qt::CaseInsensitive) == 0;
        });
        return names;
    };
    // Builds the SQL expression that shows one column. The typeof prefix keeps an integer 1 apart
    // from a real 1.0 and from the text '1'. Null needs its own branch because joining Null with
    // || gives Null, which would lose the "null:" prefix as well. The ! in the format lets SQLite
    // print all 17 digits, enough to tell any two doubles apart; without it the output stops at
    // 16.
    const auto shown = [](const QString &column) {
        return QString("typeof(%1) || ':' || CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) "
                       "WHEN 'blob' THEN hex(%1) WHEN 'null' THEN '' ELSE %1 END")
            .arg(column);
    };
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Reads a table one column at a time. Row i of one query and row i of the next are the same
    // record only because each query sorts by the same key, so the order passed in must be unique
    // within the rows selected.
    const auto dump = [&](const QString &t, const QString &order, const QString &where,
                          const QString &prefix) {
        QStringList lines;
        for (const QString &column : columnsOf(t)) {
            // All four texts go into one arg call, which fills the places in a single pass. The
            // column expression itself contains a percent sign, and chained calls would search the
            // inserted text again.
            const QStringList values =
                booksColumn(path, QString("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                      .arg(shown(column), t, where, order));
            // Line breaks are escaped because the expected file is split at \n: a memo with a raw
            // break would fall into two rows there and never match. The stored value is again
            // inserted in the same pass as the labels, so a text such as "5%" or "%1" stays as it
            // is.
            for (int i = 0; i < values.size(); ++i)
                lines << QString("%1 %2 %3 = %4")
                             .arg(t, prefix.arg(i + 1), column,
                                  QString(values[i])
                                      .replace(today, "<today>")
                                      .replace('\r', "\\r")
                                      .replace('\n', "\\n"));
        }
        return lines;
    };

    QStringList rows = dump(table, "DOCKEY", QString("DOCKEY > %1").arg(keysBefore), "#%1");
    // The same condition and order as the header dump above, so keys[d] belongs to the document
    // labelled #d+1. A document without lines adds no DTL rows.
    const QStringList keys =
        booksColumn(path, QString("SELECT DOCKEY FROM %1 WHERE DOCKEY > %2 ORDER BY DOCKEY")
                              .arg(table)
                              .arg(keysBefore));
    for (int d = 0; d < keys.size(); ++d)
        rows << dump(table + "DTL", "DTLKEY", "DOCKEY = " + keys[d],
                     QString("#%1 line %2").arg(d + 1).arg("%1"));
    // The dump runs column by column, headers before lines. Sorting as plain text, the same way as
    // expectedRows does, makes the order of the expected file irrelevant.
    rows.sort();
    return rows;
}

// The highest key in use, taken before a Post to tell new documents from the demo company's own.
// MAX over an empty table is Null in a single row, so COALESCE turns it into 0 and first() has a
// row to read in either case.
int lastKey(const DemoCompany &company, const QString &table)
{
    return booksColumn(company.databasePath(),
                       QString("SELECT COALESCE(MAX(DOCKEY), 0) FROM %1").arg(table))
        .first()
        .toInt();
}

// Picks the rows of one document table and its DTL table out of the shared file. If the file can't
// be opened, the message is returned as the only row, so it appears as the expected side of the
// failure text instead of an unexplained empty list.
QStringList expectedRows(const QString &table)
{
    QFile file(QStringLiteral(VQ_POSTED_BOOKS));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + file.fileName()};
    QStringList rows;
    // The blank after the table name matters: "PH_PI " does not match "PH_PIDTL ...", so each kind
    // of row is asked for by its full name.
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(table + ' ') || line.startsWith(table + "DTL "))
            rows << line;
    rows.sort();
    return rows;
}

// The first row that differs, to name it when the books differ.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    // Runs to the longer of the two lists, so a row that is missing or extra at the very end is
    // still reported, with "(none)" on the other side.
    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : "(none)";
        const QString e = i < expected.size() ? expected[i] : "(none)";
        if (a != e)
            return QString("stored: %1\nexpected: %2").arg(a, e);
    }
    return {};
}

} // namespace

// What a Post stores, column by column, for documents that carry every kind of value the windows
// hold: wide text, memos, blobs, amounts with more decimals than are sent, dates, Null and the
// empty text, fields sent for one document and not for the next. The expected rows are the books
// as the program stored them before its posting was made faster; they change only with a
// deliberate change of what is stored.
class TestPostedBooks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, so no test sees documents or
    // keys left by another.
    void init() { m_company = std::make_unique<DemoCompany>(); }
    void cleanup() { m_company.reset(); }

    void stockDocuments()
    {
        // Taken once for both Posts below, so the final dump covers the documents of both.
        const int before = lastKey(*m_company, "PH_PI");
        auto master = makeStockDocuments();
        // The full document goes in ahead of the sparse ones, so a value wrongly carried over from
        // it would show in their rows, where the expected value is Null or a default.
        addFullStockDocument(*master);
        // Nothing but the number, the company and the mark: every other field Null.
        appendRow(*master, {{"Checked", u"T"},
                            {"DOCKEY", std::int32_t(6002)},
                            {"DOCNO", u"PI-B002"},
                            {"CODE", u"400-B001"}});
        appendRow(*linesOf(*master),
                  {{"DTLKEY", std::int32_t(60021)}, {"DOCKEY", std::int32_t(6002)}});
        // Empty texts, blank codes (not sent: the company's come instead) and no lines.
        appendRow(*master, {{"Checked", u"T"},
                            {"DOCKEY", std::int32_t(6003)},
                            {"DOCNO", u"PI-B003"},
                            {"DOCDATE", QDate(2024, 2, 29)},
                            {"CODE", u"400-B001"},
                            {"COMPANYNAME", u""},
                            {"ADDRESS1", u""},
                            {"AREA", u" "},
                            {"AGENT", u""},
                            {"TERMS", u"\t"},
                            {"PROJECT", u"  "},
                            {"CURRENCYRATE", money("0")},
                            {"DESCRIPTION", u""},
                            {"CANCELLED", u"yes"},
                            {"NOTE", bytes("")},
                            {"TRANSFERABLE", u"n"}});
        // Not marked: not stored.
        appendRow(*master, {{"Checked", u"F"},
                            {"DOCKEY", std::int32_t(6004)},
                            {"DOCNO", u"PI-B004"},
                            {"CODE", u"400-B001"}});
        // The second Post below reverses both flags and fills the last text, so each of these
        // choices is run both ways.
        postStock(*master, {"PH_PI", true, false, QString()});

        // A second Post in the same company with the other choices: the number kept aside, the
        // company's own details, one description for all.
        auto second = makeStockDocuments();
        // "Not sent" and "Replaced" are telltale texts: under the choices of this Post they must
        // not reach the books, and would be easy to spot in the failure message if they did.
        appendRow(*second, {{"Checked", u"T"},
                            {"DOCKEY", std::int32_t(6005)},
                            {"DOCNO", u"PI-B005"},
                            {"DOCDATE", QDate(2024, 12, 31)},
                            {"POSTDATE", QDate(2025, 1, 2)},
                            {"CODE", u"400-B001"},
                            {"COMPANYNAME", u"Not sent"},
                            {"AREA", u"KL"},
                            {"PROJECT", u"P2"},
                            {"DESCRIPTION", u"Replaced"}});
        appendRow(*linesOf(*second), {{"DTLKEY", std::int32_t(60051)},
                                      {"DOCKEY", std::int32_t(6005)},
                                      {"SEQ", std::int64_t(7)},
                                      {"ITEMCODE", u"PAPER-A4"},
                                      {"QTY", money("1")},
                                      {"UNITPRICE", money("0.00005")},
                                      {"AMOUNT", money("0.01")}});
        // The blanks around "Imported" are deliberate input; whether they are kept is settled by
        // the expected row.
        postStock(*second, {"PH_PI", false, true, QStringLiteral(" Imported ")});

        const QStringList stored = storedRows(*m_company, "PH_PI", before);
        const QStringList expected = expectedRows("PH_PI");
        QVERIFY2(stored == expected, qPrintable(firstDifference(stored, expected)));
    }

    // The same check for account documents, whose lines carry an ACCOUNT and amounts instead of
    // items and quantities.
    void accountDocuments()
    {
        const int before = lastKey(*m_company, "AP_PI");
        auto master = makeAccountDocuments();
        appendRow(*master, {{"Checked", u"T"},
                            {"DOCKEY", std::int32_t(7001)},
                            {"DOCNO", u"APPI-B1"},
                            {"CODE", u"400-B001"},
                            {"DOCDATE", QDate(2024, 4, 1)},
                            {"POSTDATE", QDate(2024, 4, 2)},
                            {"TERMS", u"30 DAYS"},
                            {"DESCRIPTION", u"Wartung – Straße № 5 / 保守"},
                            {"AREA", u"KL"},
                            {"AGENT", u"ALAN"},
                            {"PROJECT", u"P1"},
                            {"CURRENCYCODE", u"MYR"},
                            {"CURRENCYRATE", money("1.000049")},
                            {"DOCAMT", money("-315.05")},
                            {"CANCELLED", u"T"}});
        // This line adds up with its header: -300.05 plus -15 tax is the DOCAMT of -315.05.
        appendRow(*linesOf(*master), {{"DTLKEY", std::int32_t(70011)},
                                      {"DOCKEY", std::int32_t(7001)},
                                      {"SEQ", std::int64_t(1000)},
                                      {"ACCOUNT", u"900-300"},
                                      {"PROJECT", u"P1"},
                                      {"DESCRIPTION", u"Service ✓ 'quoted'"},
                                      {"TAX", u"TX"},
                                      {"TAXRATE", u"10%"},
                                      {"AMOUNT", money("-300.05")},
                                      {"TAXAMT", money("-15")},
                                      {"TAXINCLUSIVE", std::int32_t(1)}});
        appendRow(*linesOf(*master), {{"DTLKEY", std::int32_t(70012)},
                                      {"DOCKEY", std::int32_t(7001)},
                                      {"ACCOUNT", u"900-400"},
                                      {"PROJECT", u" "}});
        appendRow(*master, {{"Checked", u"T"},
                            {"DOCKEY", std::int32_t(7002)},
                            {"DOCNO", u"APPI-B2"},
                            {"CODE", u"400-B001"},
                            {"DOCDATE", QDate(2024, 4, 3)}});
        // Sixteen significant digits, close to what a double can hold. At this size neighbouring
        // doubles lie about 0.002 apart, so the cents still survive, but any detour through fewer
        // digits changes the stored value.
        appendRow(*linesOf(*master), {{"DTLKEY", std::int32_t(70021)},
                                      {"DOCKEY", std::int32_t(7002)},
                                      {"ACCOUNT", u"900-300"},
                                      {"AMOUNT", money("12345678901234.99")}});

        int r = 0;
        // The table name used for the target, in the choices and in the comparison below must be
        // the same, or the dump would look at a table that received nothing.
        posting::PostMarkedDocuments(
            posting::AccountPostingJob(posting::FindPostingTarget(*m_company->server(), "AP_PI"),
                                       *master, *linesOf(*master),
                                       {"AP_PI", true, false, QString()}),
            r);

        const QStringList stored = storedRows(*m_company, "AP_PI", before);
        const QStringList expected = expectedRows("AP_PI");
        QVERIFY2(stored == expected, qPrintable(firstDifference(stored, expected)));
    }

private:
    void addFullStockDocument(plat::ClientDataSet &master)
    {
        // The apostrophes and quotes would break an SQL statement pasted together from text. The
        // NOTE bytes hold a lone E9, which is not valid UTF-8, so decoding and encoding them again
        // as UTF-8 would alter the memo.
        appendRow(master, {{"Checked", u"T"},
                           {"DOCKEY", std::int32_t(6001)},
                           {"DOCNO", u"PI-B001"},
                           {"DOCNOEX", u"EX-1"},
                           {"DOCDATE", QDate(2024, 3, 4)},
                           {"POSTDATE", QDate(2024, 3, 5)},
                           {"CODE", u"400-B001"},
                           {"COMPANYNAME", u"Sūn Trading 日本 ✓"},
                           {"ADDRESS1", u"7 Jalan Kilang 2"},
                           {"ADDRESS2", u"O'Brien's Yard"},
                           {"PHONE1", u"03-7955 2100"},
                           {"ATTENTION", u"Sales Desk"},
                           {"AREA", u"KL"},
                           {"AGENT", u"ALAN"},
                           {"TERMS", u"30 DAYS"},
                           {"PROJECT", u"P1"},
                           {"CURRENCYCODE", u"SGD"},
                           {"CURRENCYRATE", money("4.123456")},
                           {"DESCRIPTION", u"Invoice – „quoted“ and 'single'"},
                           {"CANCELLED", u"F"},
                           {"DOCAMT", money("-98765432.10")},
                           {"VALIDITY", u"30 days"},
                           {"DELIVERYTERM", u"Ex-works"},
                           {"CC", u"a@b.example"},
                           {"DOCREF1", u"REF-1"},
                           {"DOCREF4", u"REF-4"},
                           {"BRANCHNAME", u"Receiving Bay 2"},
                           {"DADDRESS1", u"Port Klang"},
                           {"DATTENTION", u"Store Keeper"},
                           {"DPHONE1", u"03-3168 0000"},
                           {"DFAX1", u"03-3168 0001"},
                           {"ATTACHMENTS", bytes("att")},
                           {"NOTE", bytes("Note \xe9t\xe9\r\nline 2")},
                           {"TRANSFERABLE", u"Yes"}});
        // The figures agree with each other: 2.5 times 15.555555 is 38.8888875, sent as 38.89, and
        // 10% of that rounds to 3.89. The 5% discount is not taken off, so an amount worked out
        // anew with it would differ from the one sent.
        appendRow(*linesOf(master), {{"DTLKEY", std::int32_t(60011)},
                                     {"DOCKEY", std::int32_t(6001)},
                                     {"SEQ", std::int64_t(1000)},
                                     {"STYLEID", u"S1"},
                                     {"NUMBER", u"1"},
                                     {"ITEMCODE", u"PAPER-A4"},
                                     {"LOCATION", u"----"},
                                     {"PROJECT", u"RETAIL"},
                                     {"DESCRIPTION", u"Line 1 — 紙"},
                                     {"DESCRIPTION2", u""},
                                     {"DESCRIPTION3", u"Packed\r\nwith care — 包装 ✓"},
                                     {"QTY", money("2.5")},
                                     {"UOM", u"UNIT"},
                                     {"RATE", money("1")},
                                     {"SQTY", money("2.5")},
                                     {"SUOMQTY", money("2.5")},
                                     {"UNITPRICE", money("15.555555")},
                                     {"DISC", u"5%"},
                                     {"TAX", u"TX"},
                                     {"TAXRATE", u"10%"},
                                     {"TAXAMT", money("3.89")},
                                     {"AMOUNT", money("38.89")},
                                     {"REMARK1", u"r1"},
                                     {"REMARK2", u"r2"},
                                     {"TAXINCLUSIVE", std::int32_t(1)}});
        // Blank codes, Null and tiny or large amounts on the next line of the same document.
        appendRow(*linesOf(master), {{"DTLKEY", std::int32_t(60012)},
                                     {"DOCKEY", std::int32_t(6001)},
                                     {"ITEMCODE", u"MON-24"},
                                     {"LOCATION", u" "},
                                     {"QTY", money("0.00000001")},
                                     {"RATE", money("0.00005")},
                                     {"UNITPRICE", money("123456789.98765432")},
                                     {"TAXAMT", money("-0.01")},
                                     {"AMOUNT", money("-38.89")},
                                     {"TAXINCLUSIVE", std::int32_t(0)}});
        // SEQ is given here and on the first line but not on the one between, so a sequence left
        // over from the previous line would show. As a double, 0.1 reads 0.10000000000000001 at 17
        // digits, which is why the dump compares to that depth.
        appendRow(*linesOf(master), {{"DTLKEY", std::int32_t(60013)},
                                     {"DOCKEY", std::int32_t(6001)},
                                     {"SEQ", std::int64_t(3000)},
                                     {"ITEMCODE", u"KB-US01"},
                                     {"LOCATION", u"WH2"},
                                     {"PROJECT", u"P9"},
                                     {"DESCRIPTION3", u""},
                                     {"QTY", money("99999999.99999999")},
                                     {"UNITPRICE", money("0.1")},
                                     {"AMOUNT", money("0.3")}});
    }

    // Looks up the target by the table named in the choices, on the server of the current company,
    // so it can only run between init and cleanup. The lines come from the master itself, which
    // keeps headers and lines a matching pair.
    void postStock(plat::ClientDataSet &master, const posting::PostingChoices &choices)
    {
        const posting::PostingJob job = posting::StockPostingJob(
            posting::FindPostingTarget(*m_company->server(), choices.docTable), master,
            *linesOf(master), choices);
        int r = 0;
        posting::PostMarkedDocuments(job, r);
    }

    std::unique_ptr<DemoCompany> m_company;
};

// Supplies main for this test program. The moc output is included below because a Q_OBJECT class
// declared in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestPostedBooks)
#include "tst_postedbooks.moc"
