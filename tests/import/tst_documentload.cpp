#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/ViewSortProxy.h"
#include "shell/fmMainUnit.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Numbers of a field as plain decimals; an empty field gives the empty text.
QStringList numbers(plat::ClientDataSet *ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const plat::Variant v = ds->ValueAt(row, ds->FieldByName(field)->Index());
        values << (v.isMissing() ? QString() : QString::number(v.toDouble()));
    }
    return values;
}

// The texts a grid's cells show in the column of a field.
QStringList shownTexts(plat::GridView *view, const QString &field)
{
    QStringList texts;
    const int column = view->columnIndexByField(field);
    for (int row = 0; row < view->rowCount(); ++row)
        texts << view->viewModel()->index(row, column).data().toString();
    return texts;
}

// Texts of a field in the rows as the grid shows them.
QStringList gridColumn(plat::GridView *view, const QString &field)
{
    plat::ClientDataSet *ds = view->dataSet();
    QStringList values;
    for (int row = 0; row < view->rowCount(); ++row)
        values << ds->ValueAt(view->recordIndex(row), ds->FieldByName(field)->Index()).toText();
    return values;
}

// The packet with its 8-bit text fields declared wide, and their values left as raw UTF-8.
QByteArray declaredWide(const QByteArray &packet)
{
    static const QRegularExpression text(R"re(fieldtype="string" WIDTH="(\d+)")re");
    QString xml = QString::fromUtf8(packet);
    for (auto m = text.match(xml); m.hasMatch(); m = text.match(xml, m.capturedStart() + 1))
        xml.replace(
            m.capturedStart(), m.capturedLength(),
            QStringLiteral(R"(fieldtype="string.uni" WIDTH="%1")").arg(2 * m.captured(1).toInt()));
    return xml.replace(R"(SUBTYPE="Text")", R"(SUBTYPE="WideText")").toUtf8();
}

// The names of a file list, one a line.
QStringList SplitLinesOf(const QString &list)
{
    return list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// Get File of both document windows: the prompt, the emptying of the grids, the extraction and
// the loading of every packet, with the closing steps after a failure.
class TestDocumentLoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<DocumentWindowFixture>();
        m_quarn = m_app->open<TfmQuarn>("dxbb_PH_PI");
        QVERIFY(m_quarn);
    }
    void cleanup()
    {
        m_quarn = nullptr;
        m_app.reset();
    }

    // The demo archive: every document marked, in document-number order, buttons as after a load.
    void demoArchiveLoads()
    {
        load(m_app->archive("PH_PI"));
        QCOMPARE(m_app->prompts.errors, QStringList());
        plat::ClientDataSet *ds = m_quarn->cdsMain;
        QCOMPARE(ds->RecordCount(), 12);
        QCOMPARE(columnTexts(*ds, "Checked"), QStringList(12, QStringLiteral("T")));
        QStringList sorted = columnTexts(*ds, "DocNo");
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(columnTexts(*ds, "DocNo"), sorted);
        QVERIFY(m_quarn->btnVerify->isEnabled());
        QVERIFY(!m_quarn->btnPost->isEnabled());
        QCOMPARE(ds->RecNo(), 1);
        QVERIFY(!ds->ControlsDisabled());
        QVERIFY(!m_quarn->cdsDtl->ControlsDisabled());
        // Its exporter writes Unicode: a supplier named in Chinese script, and the items described
        // in their makers' languages.
        QVERIFY(columnTexts(*ds, "CompanyName").contains(QStringLiteral("福源电子有限公司")));
        QStringList descriptions;
        for (ds->First(); !ds->Eof(); ds->Next())
            descriptions << columnTexts(*m_quarn->cdsDtl, "Description");
        for (const QString &d :
             {QStringLiteral("六类网线，305 米"), QStringLiteral("Bezdrátová optická myš"),
              QStringLiteral("USB-клавиатура, раскладка US")})
            QVERIFY2(descriptions.contains(d), qPrintable(d));
    }

    // The documents keep no change log: nothing writes it, and it would hold an old copy of a
    // header at each edit and every document that the next Get File clears. Loading again gives
    // the same documents and lines.
    void documentsKeepNoChangeLog()
    {
        plat::ClientDataSet *ds = m_quarn->cdsMain;
        const auto everyLine = [&] {
            QStringList lines;
            for (ds->First(); !ds->Eof(); ds->Next())
                lines << columnTexts(*ds, "DocNo").value(ds->RecNo() - 1) + ":" +
                             columnTexts(*m_quarn->cdsDtl, "DtlKey").join(',');
            return lines;
        };
        load(m_app->archive("PH_PI"));
        const QStringList first = everyLine();
        ds->First();
        ds->Edit();
        ds->FieldByName("Code")->SetAsString("300-X001");
        ds->Post();
        QCOMPARE(ds->ChangeCount(), 0);
        load(m_app->archive("PH_PI"));
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(everyLine(), first);
        QVERIFY(!columnTexts(*ds, "Code").contains("300-X001"));
    }

    void cancelledPromptKeepsTheDocuments()
    {
        load(m_app->archive("PH_PI"));
        m_app->prompts.nextFileName.clear();
        m_quarn->btnGetFile->click();
        QCOMPARE(m_quarn->cdsMain->RecordCount(), 12);
    }

    // An archive without packets, or one that cannot be extracted, leaves the grids empty and
    // Verify and Post disabled; only the broken archive is reported.
    void nothingLoaded_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("no XML files") << false;
        QTest::newRow("not an archive") << true;
    }
    void nothingLoaded()
    {
        QFETCH(bool, broken);
        load(m_app->archive("PH_PI"));
        m_quarn->btnPost->setEnabled(true);
        const QString path = m_app->dir.filePath("other.zip");
        if (broken) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no archive");
        } else {
            QVERIFY(ZipArchiveBuilder().addStored("readme.txt", "no packets").save(path));
        }
        load(path);
        QCOMPARE(m_app->prompts.errors.size(), broken ? 1 : 0);
        QCOMPARE(m_quarn->cdsMain->RecordCount(), 0);
        QVERIFY(m_quarn->cdsMain->Active());
        QVERIFY(!m_quarn->btnVerify->isEnabled());
        QVERIFY(!m_quarn->btnPost->isEnabled());
    }

    // Documents in document-number order whatever the files' order; lines in Seq order; two
    // packets with one number give two documents.
    void documentsAndLinesInOrder()
    {
        const QList<TestDocument> docs{goodStockDocument("C-3", 3, 3), goodStockDocument("A-1", 1),
                                       goodStockDocument("B-2", 2)};
        TestDocument twin = goodStockDocument("A-1", 9, 1);
        twin.fileName = "Z-twin.XML";
        load(stockArchive(docs + QList<TestDocument>{twin}));
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*m_quarn->cdsMain, "DocNo"),
                 QStringList({"A-1", "A-1", "B-2", "C-3"}));
        m_quarn->cdsMain->Last();
        QCOMPARE(columnTexts(*m_quarn->cdsDtl, "Seq"), QStringList({"1000", "2000", "3000"}));
        QCOMPARE(columnTexts(*m_quarn->cdsDtl, "DtlKey"), QStringList({"32", "31", "30"}));
    }

    // Packets without DocKey add nothing and the next packets still load; lines without DtlKey
    // are not taken.
    void packetsWithoutKeys()
    {
        PacketFields noDocKey = stockHeaderFields();
        noDocKey.removeFirst();
        PacketFields noDtlKey = stockLineFields();
        noDtlKey.removeFirst();
        const QString path = m_app->dir.filePath("keys.zip");
        ZipArchiveBuilder zip;
        zip.addDeflated("A.XML",
                        documentPacket(noDocKey, stockLineFields(), goodStockDocument("A-1", 1)));
        zip.addDeflated("B.XML",
                        documentPacket(stockHeaderFields(), noDtlKey, goodStockDocument("B-2", 2)));
        zip.addDeflated("C.XML", documentPacket(stockHeaderFields(), stockLineFields(),
                                                goodStockDocument("C-3", 3)));
        QVERIFY(zip.save(path));
        load(path);
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*m_quarn->cdsMain, "DocNo"), QStringList({"B-2", "C-3"}));
        m_quarn->cdsMain->First();
        QCOMPARE(m_quarn->cdsDtl->RecordCount(), 0);
        m_quarn->cdsMain->Next();
        QCOMPARE(m_quarn->cdsDtl->RecordCount(), 2);
    }

    // A packet whose document cannot be loaded whole stops the load there with an error naming
    // its file: documents completed before stay, the failing one is dropped with the lines it got,
    // and the window stays usable. (The files' order is the folder's, so either may come first.)
    void failedDocumentIsDropped_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("line lacks a field") << "noRemark2"
                                            << "Field 'Remark2' not found";
        QTest::newRow("another window's lines") << "accountLines"
                                                << "Field 'StyleID' not found";
        QTest::newRow("header without a number") << "noDocNo"
                                                 << "Field 'DOCNO' must have a value";
        QTest::newRow("damaged packet") << "damaged"
                                        << "Mismatch in datapacket.";
    }
    void failedDocumentIsDropped()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        PacketFields lineFields = stockLineFields();
        TestDocument broken = goodStockDocument("B-2", 2);
        if (fault == "noRemark2")
            lineFields.removeLast();
        if (fault == "accountLines")
            lineFields = accountLineFields();
        if (fault == "noDocNo")
            broken.header.remove("DocNo");
        QByteArray packet = documentPacket(stockHeaderFields(), lineFields, broken);
        if (fault == "damaged")
            packet.replace("</ROWDATA>", "</ROWDATUM>");
        const QString path = m_app->dir.filePath("failing.zip");
        ZipArchiveBuilder zip;
        zip.addDeflated("A.XML", documentPacket(stockHeaderFields(), stockLineFields(),
                                                goodStockDocument("A-1", 1)));
        zip.addDeflated("B.XML", packet);
        QVERIFY(zip.save(path));
        load(m_app->archive("PH_PI"));
        load(path);

        QCOMPARE(m_app->prompts.errors.size(), 1);
        const QString error = m_app->prompts.errors.first();
        QVERIFY2(error.contains(fmMain->sOthersPath + "/B.XML\". " + message), qPrintable(error));
        plat::ClientDataSet *ds = m_quarn->cdsMain;
        const QStringList docs = columnTexts(*ds, "DocNo");
        QVERIFY2(docs == QStringList({"A-1"}) || docs.isEmpty(), qPrintable(docs.join(',')));
        for (ds->First(); !ds->Eof(); ds->Next())
            QCOMPARE(m_quarn->cdsDtl->RecordCount(), 2);
        QCOMPARE(ds->State(), plat::DataSetState::Browse);
        QCOMPARE(m_quarn->cdsDtl->State(), plat::DataSetState::Browse);
        QCOMPARE(m_quarn->btnVerify->isEnabled(), !docs.isEmpty());
        QVERIFY(!ds->ControlsDisabled());
    }

    // Many packets, read ahead of the loading: the documents of the files listed before a damaged
    // one are loaded with all their lines, the rest are not, and the error names that file.
    void failureAmongManyDocuments()
    {
        ZipArchiveBuilder zip;
        const int count = 90;
        for (int i = 1; i <= count; ++i) {
            const QString docNo = QStringLiteral("D-%1").arg(i, 3, 10, QLatin1Char('0'));
            QByteArray packet = documentPacket(stockHeaderFields(), stockLineFields(),
                                               goodStockDocument(docNo, i, 1 + i % 4));
            if (i == 60)
                packet.replace("</ROWDATA>", "</ROWDATUM>");
            zip.addDeflated(docNo + ".XML", packet);
        }
        const QString path = m_app->dir.filePath("many.zip");
        QVERIFY(zip.save(path));
        load(path);

        QCOMPARE(m_app->prompts.errors.size(), 1);
        QVERIFY2(m_app->prompts.errors.first().contains(fmMain->sOthersPath + "/D-060.XML\". "),
                 qPrintable(m_app->prompts.errors.first()));
        QStringList before;
        for (const QString &name : SplitLinesOf(fmMain->GetXMLList(QString()))) {
            if (name == QLatin1String("D-060.XML"))
                break;
            before << name.chopped(4);
        }
        std::sort(before.begin(), before.end());
        plat::ClientDataSet *ds = m_quarn->cdsMain;
        QCOMPARE(columnTexts(*ds, "DocNo"), before);
        for (ds->First(); !ds->Eof(); ds->Next())
            QCOMPARE(m_quarn->cdsDtl->RecordCount(),
                     1 + ds->FieldByName("DocNo")->AsString().mid(2).toInt() % 4);
    }

    // Amounts are read as four-decimal amounts, empty ones as 0; AmountWithTax is their sum.
    void lineAmounts()
    {
        TestDocument doc = goodStockDocument("A-1", 1, 2);
        doc.lines[0]["UnitPrice"] = fixed(12.345678, 8);
        doc.lines[0]["Amount"] = fixed(24.69, 2);
        doc.lines[0]["TaxAmt"] = fixed(2.47, 2);
        doc.lines[1].remove("Amount");
        doc.lines[1]["TaxAmt"] = fixed(3.5, 2);
        doc.lines[1].remove("ItemCode");
        load(stockArchive({doc}));
        QCOMPARE(m_app->prompts.errors, QStringList());
        plat::ClientDataSet *lines = m_quarn->cdsDtl;
        // Seq order puts the second packet line first.
        QCOMPARE(numbers(lines, "UnitPrice"), QStringList({"50", "12.3457"}));
        QCOMPARE(numbers(lines, "Amount"), QStringList({"0", "24.69"}));
        QCOMPARE(numbers(lines, "AmountWithTax"), QStringList({"3.5", "27.16"}));
        QCOMPARE(columnTexts(*lines, "ItemCode"), QStringList({"", "PAPER-A4"}));
        QCOMPARE(lines->AggregateValue("TotalAmount").toDouble(), 30.66);
    }

    // A name with a leading blank cannot be found after the list trims it: the load stops with
    // the file's error.
    void leadingBlankInAName()
    {
        const QString path = m_app->dir.filePath("blank.zip");
        ZipArchiveBuilder zip;
        zip.addDeflated(" B.XML", documentPacket(stockHeaderFields(), stockLineFields(),
                                                 goodStockDocument("B-2", 2)));
        QVERIFY(zip.save(path));
        load(path);
        QCOMPARE(m_app->prompts.errors.size(), 1);
        QVERIFY2(m_app->prompts.errors.first().contains("B.XML"),
                 qPrintable(m_app->prompts.errors.first()));
        QCOMPARE(m_quarn->cdsMain->RecordCount(), 0);
    }

    // The customer and supplier window: grid in DocKey order, caption with the elapsed time of
    // the latest load only, fields it cannot take passed over.
    void acInvoiceLoad()
    {
        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        QList<TestDocument> docs{goodAccountDocument("A-1", 30), goodAccountDocument("B-2", 10),
                                 goodAccountDocument("C-3", 20, 3)};
        docs[1].header["DocDate"] = QStringLiteral("not a date");
        docs[1].header["Unknown"] = QStringLiteral("x");
        docs[2].lines[1].remove("AmountWithTax");
        const QString path = m_app->dir.filePath("ac.zip");
        QVERIFY(writeArchive(path, accountHeaderFields(), accountLineFields(), docs));
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*w->cdsMainDataSet, "DocNo"), QStringList({"A-1", "B-2", "C-3"}));
        QCOMPARE(gridColumn(w->gvMain, "DocNo"), QStringList({"B-2", "C-3", "A-1"}));
        QCOMPARE(gridColumn(w->gvMain, "DocDate"), QStringList({"", "2024-05-02", "2024-05-02"}));
        QCOMPARE(w->gvMain->focusedRowIndex(), 0);
        QCOMPARE(w->cdsMainDataSet->FieldByName("DocNo")->AsString(), QStringLiteral("B-2"));
        w->cdsMainDataSet->Last();
        QCOMPARE(numbers(w->cdsDocDetail, "AmountWithTax"), QStringList({"110", "", "110"}));
        static const QRegularExpression caption(
            "^Supplier Invoice\\.\\.\\. \\[Elapsed Time: \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\]$");
        QVERIFY2(caption.match(w->Caption()).hasMatch(), qPrintable(w->Caption()));
        w->btnGetFile->click();
        QVERIFY2(caption.match(w->Caption()).hasMatch(), qPrintable(w->Caption()));
        QCOMPARE(w->cdsMainDataSet->RecordCount(), 3);
    }

    // Text in wide packet fields arrives unchanged in both windows and their grids, written as
    // references or as raw UTF-8; 8-bit fields keep the ANSI code page.
    void unicodeTextLoads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // "wide", "wide, raw UTF-8" or "8-bit"
        QTest::addColumn<QString>("loaded");
        const QString chinese = QStringLiteral("恒發五金貿易有限公司");
        const QString czech = QStringLiteral("Bezdra\u0301tova\u0301 mys\u030C");
        const QString cyrillic = QStringLiteral("Кабель, 305 м");
        const QString extB = QStringLiteral("送貨到\U000284A2口");
        QTest::newRow("Chinese") << chinese << "wide" << chinese;
        QTest::newRow("Czech with combining marks") << czech << "wide" << czech;
        QTest::newRow("Cyrillic") << cyrillic << "wide" << cyrillic;
        QTest::newRow("outside the BMP") << extB << "wide" << extB;
        QTest::newRow("raw UTF-8") << extB + czech << "wide, raw UTF-8" << extB + czech;
        QTest::newRow("Chinese in 8-bit fields") << chinese << "8-bit" << QString(10, '?');
        QTest::newRow("Windows-1252 in 8-bit fields")
            << QStringLiteral("Café – 5 €") << "8-bit" << QStringLiteral("Café – 5 €");
    }
    void unicodeTextLoads()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(QString, loaded);
        const auto packet = [&](const PacketFields &header, const PacketFields &lines,
                                const TestDocument &doc) {
            if (fields == "wide")
                return documentPacket(vantora::Widened(header), vantora::Widened(lines), doc);
            const QByteArray bytes = documentPacket(header, lines, doc);
            return fields == "8-bit" ? bytes : declaredWide(bytes);
        };

        TestDocument stock = goodStockDocument("A-1", 1, 1);
        stock.header["CompanyName"] = text;
        stock.header["Description"] = text;
        for (const char *f : {"Description", "Description3", "Remark1"})
            stock.lines[0][f] = text;
        const QString stockPath = m_app->dir.filePath("stock.zip");
        QVERIFY(ZipArchiveBuilder()
                    .addDeflated("A.XML", packet(stockHeaderFields(), stockLineFields(), stock))
                    .save(stockPath));
        load(stockPath);
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*m_quarn->cdsMain, "CompanyName"), QStringList({loaded}));
        QCOMPARE(columnTexts(*m_quarn->cdsMain, "Description"), QStringList({loaded}));
        for (const char *f : {"Description", "Description3", "Remark1"})
            QCOMPARE(columnTexts(*m_quarn->cdsDtl, f), QStringList({loaded}));
        QCOMPARE(shownTexts(m_quarn->gvMain, "COMPANYNAME"), QStringList({loaded}));
        QCOMPARE(shownTexts(m_quarn->gvDtl, "DESCRIPTION"), QStringList({loaded}));

        auto *w = m_app->open<TfmACInvoice>("dxbb_APPI");
        TestDocument account = goodAccountDocument("B-2", 2);
        account.header["Description"] = text;
        account.lines[0]["Description"] = text;
        const QString accountPath = m_app->dir.filePath("account.zip");
        QVERIFY(
            ZipArchiveBuilder()
                .addDeflated("B.XML", packet(accountHeaderFields(), accountLineFields(), account))
                .save(accountPath));
        m_app->prompts.nextFileName = accountPath;
        w->btnGetFile->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*w->cdsMainDataSet, "Description"), QStringList({loaded}));
        QCOMPARE(columnTexts(*w->cdsDocDetail, "Description"), QStringList({loaded}));
        QCOMPARE(shownTexts(w->gvDtl, "DESCRIPTION"), QStringList({loaded}));
    }

    // Text fields hold as many characters as their size: a document number of twenty Chinese
    // characters, or of twenty outside the Basic Multilingual Plane, fits; a longer one is cut,
    // never inside a character.
    void documentNumberHoldsItsSizeInCharacters_data()
    {
        const QString han = QStringLiteral("\u53D1");
        const QString extB = QStringLiteral("\U000284A2");
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("twenty Chinese characters") << han.repeated(20) << han.repeated(20);
        QTest::newRow("twenty-one Chinese characters") << han.repeated(21) << han.repeated(20);
        QTest::newRow("twenty outside the BMP") << extB.repeated(20) << extB.repeated(20);
        QTest::newRow("twenty-one outside the BMP") << extB.repeated(21) << extB.repeated(20);
    }
    void documentNumberHoldsItsSizeInCharacters()
    {
        QFETCH(QString, docNo);
        QFETCH(QString, loaded);
        TestDocument doc = goodStockDocument(docNo, 1, 1);
        doc.fileName = "A.XML";
        const QString path = m_app->dir.filePath("docno.zip");
        QVERIFY(writeArchive(path, vantora::Widened(stockHeaderFields()),
                             vantora::Widened(stockLineFields()), {doc}));
        load(path);
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(columnTexts(*m_quarn->cdsMain, "DocNo"), QStringList({loaded}));
    }

private:
    void load(const QString &path)
    {
        m_app->prompts.nextFileName = path;
        m_quarn->btnGetFile->click();
    }
    QString stockArchive(const QList<TestDocument> &docs)
    {
        const QString path = m_app->dir.filePath(QStringLiteral("stock%1.zip").arg(++m_archives));
        if (!writeArchive(path, stockHeaderFields(), stockLineFields(), docs))
            return {};
        return path;
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
    TfmQuarn *m_quarn = nullptr;
    int m_archives = 0;
};

QTEST_MAIN(TestDocumentLoad)
#include "tst_documentload.moc"
