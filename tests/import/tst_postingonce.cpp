#include "Books.h"
#include "DocumentWindowFixture.h"
#include "GridDataSets.h"
#include "ImportArchives.h"
#include "RecordingBizApp.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "shell/fmMainUnit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kPosted = QStringLiteral("Record(s) successfully posted to database");

} // namespace

// Each document of an archive reaches the books once: a posted document is unmarked at once, so
// neither a second Post nor a retry after a failure sends it again, and Verify finds a document
// posted before also where the server numbered it and kept the sender's number in DOCNOEX.
class TestPostingOnce : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    void cleanup() { m_app.reset(); }

    void postTwiceThenLoadAgain_data() { addWindowRows(); }
    void postTwiceThenLoadAgain()
    {
        QFETCH(QString, item);
        QFETCH(bool, toDocNoEx);
        DocumentWindow *w = open(item);
        QCOMPARE(w->cbPHDocNo->isChecked(), !toDocNoEx);
        const QStringList once = {"G-1 2", "G-2 2", "G-3 2", "G-4 2"};

        w->btnVerify->click();
        QCOMPARE(columnTexts(*master(w), "Status"), QStringList(4, "Ok"));
        w->btnPost->click();
        QCOMPARE(books(w), once);
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList(4, "F"));

        // Post again in the same window: nothing is marked, nothing is sent.
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(m_app->prompts.informations, QStringList({kPosted, kPosted}));
        QCOMPARE(books(w), once);

        // The same archive again: Verify finds every document in the books.
        load(w);
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList(4, "T"));
        w->btnVerify->click();
        QCOMPARE(columnTexts(*master(w), "Status"), QStringList(4, "Document Already Existed\r\n"));
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList(4, "F"));
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(books(w), once);
    }

    // A document of another company with the same number in DOCNOEX is no reason to refuse.
    void otherCompanysNumberIsFree()
    {
        DocumentWindow *w = open("dxbb_SL_SO");
        w->btnVerify->click();
        w->btnPost->click();
        load(w, "300-D001");
        w->btnVerify->click();
        QCOMPARE(columnTexts(*master(w), "Status"), QStringList(4, "Ok"));
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList(4, "T"));
    }

    // Post fails at the third document (the database is busy); the two before are in the books
    // and unmarked. The retry sends the other two only.
    void retryAfterAFailure_data() { addWindowRows(); }
    void retryAfterAFailure()
    {
        QFETCH(QString, item);
        DocumentWindow *w = open(item);
        auto server = std::make_shared<RecordingBizApp>(m_app->company.server());
        server->failOn("Save", 3, "The database is locked, try again later");
        w->ComServer = server;
        w->btnVerify->click();
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors, QStringList({"The database is locked, try again later"}));
        QCOMPARE(books(w), QStringList({"G-1 2", "G-2 2"}));
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList({"F", "F", "T", "T"}));

        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors.size(), 1);
        QCOMPARE(m_app->prompts.informations, QStringList({kPosted}));
        QCOMPARE(books(w), QStringList({"G-1 2", "G-2 2", "G-3 2", "G-4 2"}));
        QCOMPARE(columnTexts(*master(w), "Checked"), QStringList(4, "F"));
    }

private:
    // Window menu item, whether the number goes to DOCNOEX (the customer side's default).
    static void addWindowRows()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("toDocNoEx");
        QTest::newRow("sales order") << "dxbb_SL_SO" << true;
        QTest::newRow("purchase invoice") << "dxbb_PH_PI" << false;
        QTest::newRow("customer invoice") << "dxbb_ARIV" << true;
        QTest::newRow("supplier invoice") << "dxbb_APPI" << false;
    }

    // A window of the item with four documents of one company loaded.
    DocumentWindow *open(const QString &item)
    {
        auto *w = qobject_cast<DocumentWindow *>(m_app->trigger(item));
        load(w);
        return w;
    }
    void load(DocumentWindow *w, const QString &customer = "300-A001")
    {
        const bool customerSide = w->lCompTable == "AR_Customer";
        const QString code = customerSide ? customer : "400-B001";
        const bool stock = qobject_cast<TfmQuarn *>(w) != nullptr;
        QList<TestDocument> docs;
        for (int i = 1; i <= 4; ++i) {
            const QString number = QStringLiteral("G-%1").arg(i);
            TestDocument doc =
                stock ? goodStockDocument(number, i) : goodAccountDocument(number, i, 2);
            doc.header["Code"] = code;
            docs << doc;
        }
        const QString path = m_app->dir.filePath("documents.zip");
        QVERIFY(writeArchive(path, stock ? stockHeaderFields() : accountHeaderFields(),
                             stock ? stockLineFields() : accountLineFields(), docs));
        m_app->prompts.nextFileName = path;
        w->btnGetFile->click();
        QCOMPARE(master(w)->RecordCount(), 4);
    }
    static plat::ClientDataSet *master(DocumentWindow *w)
    {
        if (auto *quarn = qobject_cast<TfmQuarn *>(w))
            return quarn->cdsMain;
        return qobject_cast<TfmACInvoice *>(w)->cdsMainDataSet;
    }
    QStringList books(DocumentWindow *w) const
    {
        return documentsInBooks(m_app->company, w->lDocTable, "G-%");
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestPostingOnce)
#include "tst_postingonce.moc"
