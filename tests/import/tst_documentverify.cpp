#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// Field texts of the document with that number and of its lines.
struct DocumentView
{
    QString checked;
    QString status;
    QStringList lineStatus;
};

DocumentView documentView(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                          const QString &docNo)
{
    for (master->First(); !master->Eof(); master->Next()) {
        if (master->FieldByName("DocNo")->AsString() == docNo)
            return {master->FieldByName("Checked")->AsString(),
                    master->FieldByName("Status")->AsString(), columnTexts(*lines, "Status")};
    }
    return {};
}

// Writes the tax map option: rows of sales code -> purchase code.
void writeTaxMap(const QString &optionsPath, const QList<QPair<QString, QString>> &rows)
{
    plat::ClientDataSet map;
    map.FieldDefsList() = {plat::FieldDef::make("Seq", plat::FieldType::Integer),
                           plat::FieldDef::make("SLTax", plat::FieldType::String, 10),
                           plat::FieldDef::make("PHTax", plat::FieldType::String, 10)};
    map.CreateDataSet();
    int seq = 0;
    for (const auto &[sl, ph] : rows) {
        map.Append();
        map.FieldByName("Seq")->SetValue(++seq);
        map.FieldByName("SLTax")->SetAsString(sl);
        map.FieldByName("PHTax")->SetAsString(ph);
        map.Post();
    }
    WriteOptionValue(optionsPath, "TaxList", map.XMLData(), "Memo");
}

// The options file without one of its rows.
void removeOption(const QString &optionsPath, const QString &key)
{
    QFile file(optionsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.remove(QRegularExpression(QStringLiteral("<ROW[^>]*DESCRIPTION=\"%1\"[^>]*/>").arg(key)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

// Change, Verify and the marking commands of both document windows, against the demo company.
class TestDocumentVerify : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    void cleanup() { m_app.reset(); }

    // Header checks of the sales and purchase window: each failure on its own line, CR LF after
    // every message, the document unmarked; its lines still pass.
    void quarnHeaderChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("passes") << ""
                                << ""
                                << "Ok";
        QTest::newRow("unknown company") << "Code"
                                         << "C-KESTREL"
                                         << "Invalid Company Code\r\nInvalid Currency Code\r\n";
        QTest::newRow("other currency") << "CurrencyCode"
                                        << "USD"
                                        << "Invalid Currency Code\r\n";
        QTest::newRow("existing number") << "DocNo"
                                         << "IV-20240103"
                                         << "Document Already Existed\r\n";
        QTest::newRow("empty terms") << "Terms"
                                     << ""
                                     << "Invalid Terms Code\r\n";
        QTest::newRow("unknown agent") << "Agent"
                                       << "NOBODY"
                                       << "Invalid Agent Code\r\n";
        QTest::newRow("unknown area") << "Area"
                                      << "MARS"
                                      << "Invalid Area Code\r\n";
        QTest::newRow("empty project") << "Project"
                                       << ""
                                       << "Invalid Project Code\r\n";
    }
    void quarnHeaderChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, status);
        TestDocument doc = goodStockDocument("X-1", 1);
        if (!field.isEmpty()) {
            if (value.isEmpty())
                doc.header.remove(field);
            else
                doc.header[field] = value;
        }
        auto *w = openQuarn({doc});
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        const QString docNo = doc.header.value("DocNo").toText();
        const DocumentView v = documentView(w->cdsMain, w->cdsDtl, docNo);
        QCOMPARE(v.status, status);
        QCOMPARE(v.checked, QString(status == "Ok" ? "T" : "F"));
        QCOMPARE(v.lineStatus, QStringList({"Ok", "Ok"}));
        QVERIFY(w->btnPost->isEnabled());
        QVERIFY(WaitMessageForm.isNull());
    }

    // Line checks: a failing line holds its own messages and unmarks its document, whose status
    // is still "Ok"; a blank item code is not checked; the next marked document is not disturbed.
    void quarnLineChecks()
    {
        TestDocument bad = goodStockDocument("A-1", 1, 3);
        bad.lines[0]["Location"] = QStringLiteral("WH-MOON"); // Seq 3000: the last line shown
        bad.lines[0]["ItemCode"] = QStringLiteral("NO-ITEM");
        bad.lines[1]["ItemCode"] = QStringLiteral("   ");
        bad.lines[2].remove("Project");
        const TestDocument good = goodStockDocument("B-2", 2);
        auto *w = openQuarn({bad, good});
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        // The run ends on the first document.
        QCOMPARE(w->cdsMain->RecNo(), 1);
        const DocumentView a = documentView(w->cdsMain, w->cdsDtl, "A-1");
        QCOMPARE(a.status, QStringLiteral("Ok"));
        QCOMPARE(a.checked, QStringLiteral("F"));
        QCOMPARE(a.lineStatus, QStringList({"Invalid Project Code\r\n", "Ok",
                                            "Invalid Location Code\r\nInvalid Item Code\r\n"}));
        const DocumentView b = documentView(w->cdsMain, w->cdsDtl, "B-2");
        QCOMPARE(b.status, QStringLiteral("Ok"));
        QCOMPARE(b.checked, QStringLiteral("T"));
    }

    // A line whose DocKey is not its document's would be left out by Post: Verify fails the line
    // and unmarks the document, in both windows; its other lines and the next document pass.
    void lineOfAnotherDocumentFails_data()
    {
        QTest::addColumn<bool>("accountWindow");
        QTest::addColumn<QVariant>("lineKey"); // invalid: the line holds no DocKey
        QTest::newRow("stock, other key") << false << QVariant(7);
        QTest::newRow("stock, no key") << false << QVariant();
        QTest::newRow("account, other key") << true << QVariant(7);
        QTest::newRow("account, no key") << true << QVariant();
    }
    void lineOfAnotherDocumentFails()
    {
        QFETCH(bool, accountWindow);
        QFETCH(QVariant, lineKey);
        const char *keyField = accountWindow ? "DocKey" : "Dockey";
        TestDocument bad =
            accountWindow ? goodAccountDocument("A-1", 1, 2) : goodStockDocument("A-1", 1, 2);
        if (lineKey.isValid())
            bad.lines[0][keyField] = lineKey.toInt();
        else
            bad.lines[0].remove(keyField);
        const TestDocument good =
            accountWindow ? goodAccountDocument("B-2", 2) : goodStockDocument("B-2", 2);
        plat::ClientDataSet *master = nullptr;
        plat::ClientDataSet *lines = nullptr;
        QPushButton *verify = nullptr;
        if (accountWindow) {
            auto *w = openACInvoice({bad, good});
            master = w->cdsMainDataSet;
            lines = w->cdsDocDetail;
            verify = w->btnVerify;
        } else {
            auto *w = openQuarn({bad, good});
            master = w->cdsMain;
            lines = w->cdsDtl;
            verify = w->btnVerify;
        }
        verify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        const DocumentView a = documentView(master, lines, "A-1");
        QCOMPARE(a.checked, QStringLiteral("F"));
        QVERIFY2(a.lineStatus.contains("Line Of Another Document (DocKey)\r\n"),
                 qPrintable(a.lineStatus.join('|')));
        QVERIFY(a.lineStatus.contains("Ok"));
        QCOMPARE(documentView(master, lines, "B-2").checked, QStringLiteral("T"));
    }

    // Only marked documents are examined; unmarked ones keep what an earlier run wrote. With
    // nothing marked nothing changes, no feedback window shows, and Post is enabled.
    void onlyMarkedDocuments()
    {
        TestDocument bad = goodStockDocument("A-1", 1);
        bad.header["Agent"] = QStringLiteral("NOBODY");
        auto *w = openQuarn({bad, goodStockDocument("B-2", 2)});
        w->ClearAll1Click();
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"F", "F"}));
        w->btnVerify->click();
        QCOMPARE(columnTexts(*w->cdsMain, "Status"), QStringList({"", ""}));
        QVERIFY(w->btnPost->isEnabled());

        w->MarkAll1Click();
        w->btnVerify->click();
        QCOMPARE(columnTexts(*w->cdsMain, "Status"), QStringList({"Invalid Agent Code\r\n", "Ok"}));
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"F", "T"}));
        // A second run leaves the unmarked document's messages.
        w->btnVerify->click();
        QCOMPARE(columnTexts(*w->cdsMain, "Status"), QStringList({"Invalid Agent Code\r\n", "Ok"}));
    }

    // A click in the grid while the wait window lets events through does not make Verify check
    // or write another document.
    void rowMovedWhileTheWaitWindowWaits()
    {
        TestDocument bad = goodStockDocument("B-2", 2);
        bad.header["Agent"] = QStringLiteral("NOBODY");
        auto *w = openQuarn({goodStockDocument("A-1", 1), bad});
        w->cdsMain->Last();
        w->cdsMain->Edit();
        w->cdsMain->FieldByName("Checked")->SetAsString("F");
        w->cdsMain->Post();
        QTimer::singleShot(0, w, [w] { w->cdsMain->Last(); });
        w->btnVerify->click();
        QCOMPARE(columnTexts(*w->cdsMain, "Status"), QStringList({"Ok", ""}));
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"T", "F"}));
    }

    // A document without a company code or currency (none, or blanks) fails that check with its
    // own message; the run goes on with the next check and the next document.
    void emptyCodesFailTheirChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("blank"); // blanks, else no value at all
        QTest::addColumn<QString>("status");
        const QString both = "Invalid Company Code\r\nInvalid Currency Code\r\n";
        QTest::newRow("no currency") << "CurrencyCode" << false << "Invalid Currency Code\r\n";
        QTest::newRow("blank currency") << "CurrencyCode" << true << "Invalid Currency Code\r\n";
        QTest::newRow("no company") << "Code" << false << both;
        QTest::newRow("blank company") << "Code" << true << both;
    }
    void emptyCodesFailTheirChecks()
    {
        QFETCH(QString, field);
        QFETCH(bool, blank);
        QFETCH(QString, status);
        TestDocument empty = goodStockDocument("B-2", 2);
        if (blank)
            empty.header[field] = QStringLiteral("  ");
        else
            empty.header.remove(field);
        TestDocument later = goodStockDocument("C-3", 3);
        later.header["Agent"] = QStringLiteral("NOBODY");
        auto *w = openQuarn({goodStockDocument("A-1", 1), empty, later});
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*w->cdsMain, "Status"),
                 QStringList({"Ok", status, "Invalid Agent Code\r\n"}));
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"T", "F", "F"}));
        QCOMPARE(documentView(w->cdsMain, w->cdsDtl, "B-2").lineStatus, QStringList(2, "Ok"));
        QVERIFY(w->btnPost->isEnabled());
        QVERIFY(WaitMessageForm.isNull());
    }

    // The customer and supplier window: no currency check, blank terms not checked, accounts
    // checked as posting accounts, an existing number found in the target type.
    void acInvoiceChecks()
    {
        TestDocument good = goodAccountDocument("A-1", 1, 2);
        good.header["Terms"] = QStringLiteral("  ");
        good.header["CurrencyCode"] = QStringLiteral("EUR");
        TestDocument existing = goodAccountDocument("BW-5503", 2);
        TestDocument badAccount = goodAccountDocument("C-3", 3, 2);
        badAccount.lines[1]["Account"] = QStringLiteral("300-100"); // the debtors' control account
        auto *w = openACInvoice({good, existing, badAccount});
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        DocumentView v = documentView(w->cdsMainDataSet, w->cdsDocDetail, "A-1");
        QCOMPARE(v.status, QStringLiteral("Ok"));
        QCOMPARE(v.checked, QStringLiteral("T"));
        v = documentView(w->cdsMainDataSet, w->cdsDocDetail, "BW-5503");
        QCOMPARE(v.status, QStringLiteral("Document Already Existed\r\n"));
        QCOMPARE(v.checked, QStringLiteral("F"));
        v = documentView(w->cdsMainDataSet, w->cdsDocDetail, "C-3");
        QCOMPARE(v.status, QStringLiteral("Ok"));
        QCOMPARE(v.checked, QStringLiteral("F"));
        QCOMPARE(v.lineStatus, QStringList({"Ok", "Invalid Account Code\r\n"}));
        QVERIFY(ProgressForm.isNull());
        QVERIFY(w->btnPost->isEnabled());
    }

    // Ten documents, the third and the seventh marked: the progress window shows 3 and 7 of 10.
    void acInvoiceProgress()
    {
        QList<TestDocument> docs;
        for (int i = 0; i < 10; ++i)
            docs << goodAccountDocument(QStringLiteral("D-%1").arg(i), 100 - i);
        auto *w = openACInvoice(docs);
        w->ClearAll1Click();
        for (const int row : {2, 6}) {
            w->cdsMainDataSet->SetRecNo(row + 1);
            w->cdsMainDataSet->Edit();
            w->cdsMainDataSet->FieldByName("Checked")->SetAsString("T");
            w->cdsMainDataSet->Post();
        }
        QList<QPair<int, int>> shown;
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, &probe, [&] {
            if (ProgressForm) {
                const QPair<int, int> p{ProgressForm->progressBar()->value(),
                                        ProgressForm->progressBar()->maximum()};
                if (shown.isEmpty() || shown.last() != p)
                    shown << p;
            }
        });
        probe.start();
        w->btnVerify->click();
        probe.stop();
        QCOMPARE(shown, (QList<QPair<int, int>>{{3, 10}, {7, 10}}));
        // Afterwards the grid's first row (lowest DocKey) is current.
        QCOMPARE(w->cdsMainDataSet->FieldByName("DocNo")->AsString(), QStringLiteral("D-9"));
    }

    // A line without an account (none, or blanks) fails the account check; the run goes on.
    void acInvoiceEmptyAccountFailsItsCheck_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::newRow("no account") << false;
        QTest::newRow("blank account") << true;
    }
    void acInvoiceEmptyAccountFailsItsCheck()
    {
        QFETCH(bool, blank);
        TestDocument doc = goodAccountDocument("A-1", 1, 2);
        if (blank)
            doc.lines[1]["Account"] = QStringLiteral("  ");
        else
            doc.lines[1].remove("Account");
        auto *w = openACInvoice({doc, goodAccountDocument("B-2", 2)});
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        DocumentView v = documentView(w->cdsMainDataSet, w->cdsDocDetail, "A-1");
        QCOMPARE(v.lineStatus, QStringList({"Ok", "Invalid Account Code\r\n"}));
        QCOMPARE(v.status, QStringLiteral("Ok"));
        QCOMPARE(v.checked, QStringLiteral("F"));
        v = documentView(w->cdsMainDataSet, w->cdsDocDetail, "B-2");
        QCOMPARE(v.status, QStringLiteral("Ok"));
        QCOMPARE(v.checked, QStringLiteral("T"));
        QVERIFY(w->btnPost->isEnabled());
        QVERIFY(ProgressForm.isNull());
    }

    // Change: the chosen code replaces every document's code, marked or not; tax codes are
    // mapped through the stored map in the window's column; blank ones are left alone.
    void changeCodes()
    {
        writeTaxMap(m_app->optionsPath(), {{"SR", "TX"}, {"ZR", "NR"}, {"SR", "IM"}});
        TestDocument doc = goodStockDocument("A-1", 1, 3);
        doc.lines[0]["Tax"] = QStringLiteral("ZR");
        doc.lines[1]["Tax"] = QStringLiteral("  ");
        doc.lines[2]["Tax"] = QStringLiteral("XX");
        TestDocument second = goodStockDocument("B-2", 2);
        auto *w = openQuarn({doc, second});
        w->cdsMain->Last();
        w->cdsMain->Edit();
        w->cdsMain->FieldByName("Checked")->SetAsString("F");
        w->cdsMain->Post();
        w->edCode->setValue(QStringLiteral("400-K001"));
        QVERIFY(w->btnChange->isEnabled());
        w->btnChange->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations, QStringList({"Changes Done."}));
        QCOMPARE(columnTexts(*w->cdsMain, "Code"), QStringList({"400-K001", "400-K001"}));
        QCOMPARE(w->cdsMain->RecNo(), 1);
        QCOMPARE(columnTexts(*w->cdsDtl, "Tax"), QStringList({"XX", "  ", "NR"}));
        w->cdsMain->Last();
        QCOMPARE(columnTexts(*w->cdsDtl, "Tax"), QStringList({"TX", "TX"}));
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"T", "F"}));
    }

    // A box without a value keeps the codes in the sales and purchase window and empties them
    // in the customer and supplier window.
    void changeWithoutACode_data()
    {
        QTest::addColumn<bool>("quarn");
        QTest::newRow("sales and purchase") << true;
        QTest::newRow("customer and supplier") << false;
    }
    void changeWithoutACode()
    {
        QFETCH(bool, quarn);
        writeTaxMap(m_app->optionsPath(), {{"SR", "TX"}});
        plat::ClientDataSet *master = nullptr;
        if (quarn) {
            auto *w = openQuarn({goodStockDocument("A-1", 1)});
            w->DoChangeCodes();
            master = w->cdsMain;
        } else {
            auto *w = openACInvoice({goodAccountDocument("A-1", 1)});
            w->DoChangeCodes();
            master = w->cdsMainDataSet;
        }
        QCOMPARE(columnTexts(*master, "Code"), QStringList({quarn ? "400-B001" : ""}));
        QCOMPARE(m_app->prompts.informations, QStringList({"Changes Done."}));
    }

    // Without a stored map the first line with a tax code stops Change: what came before stays,
    // the message is not shown.
    void changeWithoutATaxMap()
    {
        removeOption(m_app->optionsPath(), "TaxList");
        TestDocument doc = goodStockDocument("A-1", 1, 2);
        doc.lines[0].remove("Tax");
        auto *w = openQuarn({doc, goodStockDocument("B-2", 2)});
        w->edCode->setValue(QStringLiteral("400-K001"));
        w->btnChange->click();
        QCOMPARE(m_app->prompts.errors.size(), 1);
        QCOMPARE(m_app->prompts.informations, QStringList());
        QCOMPARE(columnTexts(*w->cdsMain, "Code"), QStringList({"400-K001", "400-B001"}));
        QCOMPARE(w->cdsMain->State(), plat::DataSetState::Browse);
    }

    // The popup menu marks and clears the highlighted rows or all rows, touching nothing else.
    void markingCommands()
    {
        auto *w = openQuarn({goodStockDocument("A-1", 1), goodStockDocument("B-2", 2),
                             goodStockDocument("C-3", 3)});
        QCOMPARE(w->PopupMenu1->actions(),
                 (QList<QAction *>{w->MarkHighlighted1, w->ClearHighlighted1, w->MarkAll1,
                                   w->ClearAll1}));
        QCOMPARE(w->MarkHighlighted1->text(), QStringLiteral("Mark Highlighted"));
        // The record current before is marked too when the grid's focus is on it (the user's
        // click focuses the row it selects).
        w->gvMain->clearSelection();
        w->gvMain->setFocusedRowIndex(0);
        w->gvMain->selectRow(0);
        w->gvMain->selectRow(2);
        w->ClearHighlighted1->trigger();
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"F", "T", "F"}));
        w->ClearAll1->trigger();
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"F", "F", "F"}));
        w->gvMain->clearSelection();
        w->gvMain->setFocusedRowIndex(1);
        w->gvMain->selectRow(1);
        w->MarkHighlighted1->trigger();
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"F", "T", "F"}));
        QCOMPARE(w->cdsMain->RecNo(), 2);
        w->MarkAll1->trigger();
        QCOMPARE(columnTexts(*w->cdsMain, "Checked"), QStringList({"T", "T", "T"}));
        QCOMPARE(columnTexts(*w->cdsMain, "Status"), QStringList({"", "", ""}));
        QVERIFY(!w->btnPost->isEnabled());
        QCOMPARE(m_app->prompts.errors, QStringList());
    }

private:
    TfmQuarn *openQuarn(const QList<TestDocument> &docs)
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        const QString path = m_app->dir.filePath("stock.zip");
        writeArchive(path, stockHeaderFields(), stockLineFields(), docs);
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        return w;
    }
    TfmACInvoice *openACInvoice(const QList<TestDocument> &docs)
    {
        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        const QString path = m_app->dir.filePath("account.zip");
        writeArchive(path, accountHeaderFields(), accountLineFields(), docs);
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        return w;
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestDocumentVerify)
#include "tst_documentverify.moc"
