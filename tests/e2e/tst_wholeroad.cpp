#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "import/DocumentWindow.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "import/fmTaxUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/ViewSortProxy.h"
#include "server/SqliteDb.h"
#include "shell/fmMainUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kPosted = QStringLiteral("Record(s) successfully posted to database");

QString quoted(QString text)
{
    return '\'' + text.replace('\'', "''") + '\'';
}

// A document of the window's master dataset as the test follows it.
struct Document
{
    int row = 0; // position in the master dataset (the grid's row in the stock window)
    QString docNo;
    bool marked = false;
    QString status;
    QStringList lines; // "code tax" per line, in line order
    QString companyName;
    QStringList descriptions; // per line, in line order
};

// Reads every document with its lines; leaves the master on its first row.
QList<Document> documentsOf(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                            const QString &lineCodeField)
{
    QList<Document> documents;
    int row = 0;
    for (master->First(); !master->Eof(); master->Next()) {
        Document d;
        d.row = row++;
        d.docNo = master->FieldByName("DOCNO")->AsString();
        d.marked = master->FieldByName("Checked")->AsString() == "T";
        d.status = master->FieldByName("Status")->AsString();
        if (const plat::Field *name = master->FindField("COMPANYNAME"))
            d.companyName = name->AsString();
        for (lines->First(); !lines->Eof(); lines->Next()) {
            d.lines << lines->FieldByName(lineCodeField)->AsString() + ' ' +
                           lines->FieldByName("TAX")->AsString();
            d.descriptions << lines->FieldByName("DESCRIPTION")->AsString();
        }
        documents << d;
    }
    master->First();
    return documents;
}

QStringList numbersOf(const QList<Document> &documents, bool marked)
{
    QStringList numbers;
    for (const Document &d : documents)
        if (d.marked == marked)
            numbers << d.docNo;
    return numbers;
}

// Text a Unicode exporter writes: Chinese in both scripts, Czech with its accents written as
// combining marks, Cyrillic, and a character outside the Basic Multilingual Plane.
const QString kOurCode = QStringLiteral("恒发'01"); // a quote inside: it must be quoted in SQL
const QString kOurName = QStringLiteral("恒发五金贸易有限公司");
const QString kTheirName = QStringLiteral("恒發五金貿易有限公司");
const QString kItem = QStringLiteral("复印纸-A4");
const QString kDocNo = QStringLiteral("恒发五金贸易有限公司采购发票第二〇二四号"); // 20 characters
const QString kHeaderText = QStringLiteral("Nákup — Закупка — 采购");
const QString kLineText = QStringLiteral("Kabel Cat 6 — кабель — 网线 305 m");
const QString kLineText2 = QStringLiteral("Bezdra\u0301tova\u0301 opticka\u0301 mys\u030c");
const QString kLineMemo = QStringLiteral("送貨到\U000284A2口\nЗадняя дверь");
const QString kRemark = QStringLiteral("備註：請勿折疊");

// A supplier and a stock item whose codes are in Chinese script.
void addChineseSupplierAndItem(const QString &databasePath)
{
    vantora::SqliteDb db(databasePath, vantora::SqliteDb::Mode::ReadWrite);
    vantora::Statement supplier(
        db, "INSERT INTO AP_Supplier (Code, CompanyName, CurrencyCode, Status, Area, Agent, Terms) "
            "VALUES (?1, ?2, 'MYR', 'A', 'KL', 'ALAN', '30 DAYS')");
    supplier.bind(1, kOurCode);
    supplier.bind(2, kOurName);
    supplier.step();
    vantora::Statement item(db, "INSERT INTO ST_ITEM (Dockey, Code, Description, BaseUOM) "
                                "VALUES (100, ?1, '复印纸 A4 80克', '令')");
    item.bind(1, kItem);
    item.step();
}

// One document of the exporter with every text field in wide text.
QString unicodeArchive(const QString &path, bool stock)
{
    TestDocument doc = stock ? goodStockDocument(kDocNo, 1, 1) : goodAccountDocument(kDocNo, 1, 1);
    doc.fileName = "U-1.XML";
    doc.header["Code"] = QStringLiteral("供应商-9");
    doc.header["CompanyName"] = kTheirName;
    doc.header["Description"] = kHeaderText;
    Values &line = doc.lines[0];
    line["Description"] = kLineText;
    if (stock) {
        line["ItemCode"] = kItem;
        line["UOM"] = QStringLiteral("令");
        line["Description2"] = kLineText2;
        line["Description3"] = kLineMemo;
        line["Remark1"] = kRemark;
    }
    const bool written = stock ? writeArchive(path, vantora::Widened(stockHeaderFields()),
                                              vantora::Widened(stockLineFields()), {doc})
                               : writeArchive(path, vantora::Widened(accountHeaderFields()),
                                              vantora::Widened(accountLineFields()), {doc});
    return written ? path : QString();
}

// Text typed through an input method, as Chinese is typed.
void typeThroughInputMethod(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// The texts a grid shows in one column, row by row.
QStringList shownColumn(plat::GridView *grid, const QString &field)
{
    QStringList texts;
    const int column = grid->columnIndexByField(field);
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->viewModel()->index(row, column).data().toString();
    return texts;
}

} // namespace

// The whole road through the windows: open a document type from the menu, Get File on the
// demo company's archive, Change to one of our suppliers with the stored tax map, Verify, Post,
// and read the company database afterwards; and the tax map maintained in its window.
class TestWholeRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<DocumentWindowFixture>();
        // The exporter's sales tax codes become our purchase tax codes.
        m_app->storeTaxMap({"SR>TX", "SV>IM", "ZR>NR"});
    }
    void cleanup() { m_app.reset(); }

    void purchaseInvoicesFromArchiveToBooks()
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        QVERIFY(w);
        QCOMPARE(w->lDocTable, QString("PH_PI"));
        const QStringList before = numbers("PH_PI");

        m_app->prompts.nextFileName = m_app->archive("PH_PI");
        w->btnGetFile->click();
        QCOMPARE(w->cdsMain->RecordCount(), 12);
        QVERIFY(w->btnVerify->isEnabled());
        QVERIFY(!w->btnPost->isEnabled());

        w->edCode->setValue(QString("400-K001"));
        QVERIFY(w->btnChange->isEnabled());
        w->btnChange->click();
        QCOMPARE(m_app->prompts.informations.last(), QString("Changes Done."));
        const QStringList codes = columnTexts(*w->cdsMain, "CODE");
        QCOMPARE(codes.count("400-K001"), codes.size());

        w->btnVerify->click();
        QVERIFY(w->btnPost->isEnabled());
        const QList<Document> docs = documentsOf(w->cdsMain, w->cdsDtl, "ITEMCODE");
        const QStringList marked = numbersOf(docs, true);
        QVERIFY(!marked.isEmpty());
        QVERIFY(!numbersOf(docs, false).isEmpty());
        for (const Document &d : docs) {
            if (d.marked)
                QCOMPARE(d.status, QString("Ok"));
            for (const QString &line : d.lines)
                QVERIFY2(QStringList({"TX", "IM", "NR"}).contains(line.section(' ', 1)),
                         qPrintable(d.docNo + ": " + line));
        }
        const Document existing = find(docs, "IV-20240103");
        QVERIFY(!existing.marked);
        QVERIFY(existing.status.contains("Document Already Existed"));

        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations.last(), kPosted);
        QVERIFY(w->Caption().startsWith(w->lCaption + " [Elapsed Time: "));
        QCOMPARE(w->cdsMain->RecNo(), 1);

        // Exactly the marked documents are in the books, with their lines and mapped codes.
        const QStringList after = numbers("PH_PI");
        QCOMPARE(added(before, after), marked);
        QStringList postedDescriptions;
        for (const QString &docNo : marked) {
            QCOMPARE(linesInBooks("PH_PI", docNo, "ITEMCODE"), find(docs, docNo).lines);
            const QStringList descriptions = lineColumnInBooks("PH_PI", docNo, "DESCRIPTION");
            QCOMPARE(descriptions, find(docs, docNo).descriptions);
            postedDescriptions += descriptions;
            const QString where = " FROM PH_PI WHERE DOCNO = " + quoted(docNo);
            QCOMPARE(query("SELECT CODE" + where, "CODE"), QStringList({"400-K001"}));
            QCOMPARE(query("SELECT COMPANYNAME" + where, "COMPANYNAME"),
                     QStringList({find(docs, docNo).companyName}));
        }
        // The archive's Unicode text is among what was posted.
        QVERIFY(postedDescriptions.contains(QStringLiteral("六类网线，305 米")));

        // A second Post with a new document first and then one whose number the books hold: the
        // new one is kept, the other fails in Save with the server's message.
        const auto [fresh, posted] = freshThenInBooks(docs, after);
        QVERIFY2(fresh >= 0 && posted >= 0, "no new document before one in the books");
        w->ClearAll1->trigger();
        // Marking also marks the focused row: focus the first of the two.
        w->gvMain->setFocusedRowIndex(fresh);
        w->gvMain->clearSelection();
        w->gvMain->selectRow(fresh);
        w->gvMain->selectRow(posted);
        w->MarkHighlighted1->trigger();
        const QString caption = w->Caption();
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList({"Document number '" + docs.at(posted).docNo +
                                                     "' already exists in PH_PI"}));
        QCOMPARE(added(after, numbers("PH_PI")), QStringList({docs.at(fresh).docNo}));
        QCOMPARE(w->Caption(), caption);
    }

    void supplierInvoicesFromArchiveToBooks()
    {
        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        QVERIFY(w);
        QCOMPARE(w->lDocTable, QString("AP_PI"));
        const QStringList before = numbers("AP_PI");

        m_app->prompts.nextFileName = m_app->archive("AP_PI");
        w->btnGetFile->click();
        QCOMPARE(w->cdsMainDataSet->RecordCount(), 8);

        w->edCode->setValue(QString("400-B001"));
        w->btnChange->click();
        w->btnVerify->click();
        QVERIFY(w->btnPost->isEnabled());
        const QList<Document> docs = documentsOf(w->cdsMainDataSet, w->cdsDocDetail, "ACCOUNT");
        const QStringList marked = numbersOf(docs, true);
        QVERIFY(!marked.isEmpty());
        QVERIFY(!numbersOf(docs, false).isEmpty());
        QVERIFY(find(docs, "BW-5503").status.contains("Document Already Existed"));

        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations.last(), kPosted);
        // The grid shows the documents by key and focuses its first row again.
        QCOMPARE(w->gvMain->focusedRowIndex(), 0);

        const QStringList after = numbers("AP_PI");
        QCOMPARE(added(before, after), marked);
        for (const QString &docNo : marked) {
            QStringList expected = find(docs, docNo).lines;
            QCOMPARE(linesInBooks("AP_PI", docNo, "ACCOUNT"), expected);
            const QString where = " FROM AP_PI WHERE DOCNO = " + quoted(docNo);
            QCOMPARE(query("SELECT CODE" + where, "CODE"), QStringList({"400-B001"}));
            QCOMPARE(query("SELECT PAYMENTAMT" + where, "PAYMENTAMT"), QStringList({"0.00"}));
        }
        // Lines taxed SR by the exporter are taxed TX here.
        QVERIFY(query("SELECT DISTINCT TAX FROM AP_PIDTL WHERE TAX <> ''", "TAX").contains("TX"));

        // The posted documents are unmarked: posting again sends nothing and stores nothing.
        QCOMPARE(numbersOf(documentsOf(w->cdsMainDataSet, w->cdsDocDetail, "ACCOUNT"), true),
                 QStringList());
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations.last(), kPosted);
        QCOMPARE(numbers("AP_PI"), after);
    }

    void taxMapMaintainedInItsWindow()
    {
        auto *w = m_app->open<TfmTax>("dxbb_Tax");
        QVERIFY(w);
        QCOMPARE(columnTexts(*w->cdsMainDataSet, "SLTax"), QStringList({"SR", "SV", "ZR"}));
        plat::NavigatorBar *nav = w->gvBrowse->navigator();
        for (const auto &[sales, purchase] : {std::pair{"ES", "NR"}, std::pair{"SR", "IM"}}) {
            nav->click(plat::NavigatorBar::Append);
            w->cdsMainDataSet->FieldByName("SLTax")->SetAsString(sales);
            w->cdsMainDataSet->FieldByName("PHTax")->SetAsString(purchase);
            nav->click(plat::NavigatorBar::Post);
        }
        // Not seen before the window stores the map.
        QCOMPARE(fmMain->GetTaxCode("ES", "SLTax"), QString("ES"));
        QVERIFY(w->Close());
        DocumentWindowFixture::flushDeletes();
        QCOMPARE(fmMain->GetTaxCode("ES", "SLTax"), QString("NR"));
        // The first row for a code wins.
        QCOMPARE(fmMain->GetTaxCode("SR", "SLTax"), QString("TX"));
        QCOMPARE(fmMain->GetTaxCode("IM", "PHTax"), QString("SV"));

        auto *again = m_app->open<TfmTax>("dxbb_Tax");
        QCOMPARE(columnTexts(*again->cdsMainDataSet, "SLTax"),
                 QStringList({"SR", "SV", "ZR", "ES", "SR"}));
        QCOMPARE(columnTexts(*again->cdsMainDataSet, "PHTax"),
                 QStringList({"TX", "IM", "NR", "NR", "IM"}));

        // Change in a purchase window maps through the stored map.
        auto *doc = m_app->open<TfmQuarn>("dxbb_PH_PI");
        m_app->prompts.nextFileName = m_app->archive("PH_PI");
        doc->btnGetFile->click();
        doc->edCode->setValue(QString("400-B001"));
        doc->btnChange->click();
        for (const Document &d : documentsOf(doc->cdsMain, doc->cdsDtl, "ITEMCODE"))
            for (const QString &line : d.lines)
                QVERIFY(!line.endsWith(" SR") && !line.endsWith(" SV") && !line.endsWith(" ZR"));
    }

    // Unicode text in wide packet fields reaches the books unchanged through Get File, Change (to
    // a supplier chosen in the lookup box by its Chinese name, whose code is in Chinese script),
    // Verify and Post, in both windows.
    void unicodeTextFromArchiveToBooks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("docType");
        QTest::addColumn<bool>("stock");
        QTest::newRow("purchase invoice") << "dxbb_PH_PI"
                                          << "PH_PI" << true;
        QTest::newRow("supplier invoice") << "dxbb_APPI"
                                          << "AP_PI" << false;
    }
    void unicodeTextFromArchiveToBooks()
    {
        QFETCH(QString, item);
        QFETCH(QString, docType);
        QFETCH(bool, stock);
        addChineseSupplierAndItem(m_app->company.databasePath());
        auto *w = qobject_cast<DocumentWindow *>(m_app->trigger(item));
        QVERIFY(w);
        plat::ClientDataSet *documents = w->gvMain->dataSet();

        m_app->prompts.nextFileName = unicodeArchive(m_app->dir.filePath("unicode.zip"), stock);
        w->btnGetFile->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(documents->RecordCount(), 1);
        QCOMPARE(documents->FieldByName("DOCNO")->AsString(), kDocNo);
        QCOMPARE(shownColumn(w->gvMain, "DOCNO"), QStringList({kDocNo}));
        QCOMPARE(shownColumn(w->gvDtl, "DESCRIPTION"), QStringList({kLineText}));

        // The supplier is found by the first characters of its name, typed as Chinese is typed.
        w->edCode->showPopup();
        typeThroughInputMethod(w->edCode->lineEdit(), kOurName.left(2));
        QTest::keyClick(w->edCode->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->edCode->value().toText(), kOurCode);
        w->btnChange->click();
        QCOMPARE(documents->FieldByName("CODE")->AsString(), kOurCode);

        w->btnVerify->click();
        QCOMPARE(documents->FieldByName("Status")->AsString(), QString("Ok"));
        QCOMPARE(documents->FieldByName("Checked")->AsString(), QString("T"));

        w->cbPHDocNo->setChecked(true);
        w->edHDRDesc->clear(); // the documents keep their own descriptions
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations.last(), kPosted);

        const QString where = " FROM " + docType + " WHERE DOCNO = " + quoted(kDocNo);
        QCOMPARE(query("SELECT CODE" + where, "CODE"), QStringList({kOurCode}));
        QCOMPARE(query("SELECT DESCRIPTION" + where, "DESCRIPTION"), QStringList({kHeaderText}));
        const QString lineWhere = QString(" FROM %1DTL D JOIN %1 H ON H.DOCKEY = D.DOCKEY "
                                          "WHERE H.DOCNO = %2")
                                      .arg(docType, quoted(kDocNo));
        QCOMPARE(query("SELECT D.DESCRIPTION" + lineWhere, "DESCRIPTION"),
                 QStringList({kLineText}));
        if (!stock)
            return;
        QCOMPARE(query("SELECT COMPANYNAME" + where, "COMPANYNAME"), QStringList({kTheirName}));
        QCOMPARE(query("SELECT D.ITEMCODE" + lineWhere, "ITEMCODE"), QStringList({kItem}));
        QCOMPARE(query("SELECT D.UOM" + lineWhere, "UOM"), QStringList({"令"}));
        QCOMPARE(query("SELECT D.DESCRIPTION2" + lineWhere, "DESCRIPTION2"),
                 QStringList({kLineText2}));
        QCOMPARE(query("SELECT D.DESCRIPTION3" + lineWhere, "DESCRIPTION3"),
                 QStringList({kLineMemo}));
        QCOMPARE(query("SELECT D.REMARK1" + lineWhere, "REMARK1"), QStringList({kRemark}));
    }

private:
    QStringList query(const QString &sql, const QString &field) const
    {
        return packetColumn(m_app->company.server()->DBManager()->Execute(sql), field);
    }
    QStringList numbers(const QString &docType) const
    {
        return query("SELECT DOCNO FROM " + docType + " ORDER BY DOCNO", "DOCNO");
    }
    QStringList linesInBooks(const QString &docType, const QString &docNo,
                             const QString &codeField) const
    {
        return query(QString("SELECT D.%1 || ' ' || COALESCE(D.TAX, '') AS L FROM %2DTL D "
                             "JOIN %2 H ON H.DOCKEY = D.DOCKEY WHERE H.DOCNO = %3 ORDER BY D.SEQ")
                         .arg(codeField, docType, quoted(docNo)),
                     "L");
    }
    QStringList lineColumnInBooks(const QString &docType, const QString &docNo,
                                  const QString &column) const
    {
        return query(QString("SELECT D.%1 FROM %2DTL D JOIN %2 H ON H.DOCKEY = D.DOCKEY "
                             "WHERE H.DOCNO = %3 ORDER BY D.SEQ")
                         .arg(column, docType, quoted(docNo)),
                     column);
    }
    static QStringList added(const QStringList &before, QStringList after)
    {
        for (const QString &n : before)
            after.removeOne(n);
        after.sort();
        return after;
    }
    static Document find(const QList<Document> &docs, const QString &docNo)
    {
        for (const Document &d : docs)
            if (d.docNo == docNo)
                return d;
        return {};
    }
    // Rows of a document whose number the books do not hold, and of one after it whose number
    // they hold.
    static std::pair<int, int> freshThenInBooks(const QList<Document> &docs,
                                                const QStringList &books)
    {
        for (const Document &fresh : docs) {
            if (books.contains(fresh.docNo))
                continue;
            for (const Document &taken : docs)
                if (books.contains(taken.docNo) && taken.row > fresh.row)
                    return {fresh.row, taken.row};
        }
        return {-1, -1};
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestWholeRoad)
#include "tst_wholeroad.moc"
