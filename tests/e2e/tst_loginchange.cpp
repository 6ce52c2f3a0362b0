#include "DocumentWindowFixture.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/fmMainUnit.h"
#include "support/feedback/FeedbackWindows.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString Posted = QStringLiteral("Record(s) successfully posted to database");
const QString OtherCompany = QStringLiteral("Harbour Lane Supplies Sdn Bhd");

QStringList purchaseInvoices(const QString &database)
{
    return booksColumn(database, QStringLiteral("SELECT DOCNO FROM PH_PI ORDER BY DOCNO"));
}

// Positions (1-based, as the progress window counts) and numbers of the marked documents.
QList<std::pair<int, QString>> markedDocuments(plat::ClientDataSet &master)
{
    QList<std::pair<int, QString>> marked;
    int position = 1;
    for (master.First(); !master.Eof(); master.Next(), ++position)
        if (master.FieldByName(QStringLiteral("Checked"))->AsString() == QLatin1String("T"))
            marked.append({position, master.FieldByName(QStringLiteral("DOCNO"))->AsString()});
    master.First();
    return marked;
}

QStringList numbersOf(const QList<std::pair<int, QString>> &documents)
{
    QStringList numbers;
    for (const auto &document : documents)
        numbers << document.second;
    numbers.sort();
    return numbers;
}

QStringList added(const QStringList &before, QStringList after)
{
    for (const QString &number : before)
        after.removeOne(number);
    return after;
}

} // namespace

// The user logs out of the accounting application, or into another company, while a purchase
// invoice import is open in the program: nothing of the import reaches another company's books,
// and nothing is stored while nobody is logged in.
class TestLoginChange : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<DocumentWindowFixture>();
        m_other = m_app->company.addCompany(QStringLiteral("harbour.db"), OtherCompany);
        // The exporter's sales tax codes become our purchase tax codes.
        m_app->storeTaxMap({"SR>TX", "SV>IM", "ZR>NR"});
        m_ours = m_app->company.databasePath();
    }
    void cleanup() { m_app.reset(); }

    void changeBetweenVerifyAndPost_data() { changes(); }

    void changeBetweenVerifyAndPost()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, message);
        TfmQuarn *w = verifiedImport();
        QVERIFY(w);
        const QStringList marked = numbersOf(markedDocuments(*w->cdsMain));
        QVERIFY(!marked.isEmpty());
        const QStringList ours = purchaseInvoices(m_ours);
        const QStringList theirs = purchaseInvoices(m_other);

        applyChange(change);
        // Verify again: the other company's books are never consulted.
        w->btnVerify->click();
        QCOMPARE(m_app->prompts.errors.size(), 1);
        expectMessage(m_app->prompts.errors.last(), message);
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors.size(), 2);
        expectMessage(m_app->prompts.errors.last(), message);
        QVERIFY(!m_app->prompts.informations.contains(Posted));
        QCOMPARE(purchaseInvoices(m_ours), ours);
        QCOMPARE(purchaseInvoices(m_other), theirs);

        // Back in our company, the same window posts into our books.
        m_app->company.login();
        w->btnPost->click();
        QCOMPARE(m_app->prompts.errors.size(), 2);
        QCOMPARE(m_app->prompts.informations.last(), Posted);
        QCOMPARE(added(ours, purchaseInvoices(m_ours)), marked);
        QCOMPARE(purchaseInvoices(m_other), theirs);
    }

    void changeBetweenTwoDocumentsOfOnePost_data() { changes(); }

    void changeBetweenTwoDocumentsOfOnePost()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, message);
        TfmQuarn *w = verifiedImport();
        QVERIFY(w);
        const auto marked = markedDocuments(*w->cdsMain);
        QVERIFY(marked.size() >= 2);
        const QStringList ours = purchaseInvoices(m_ours);
        const QStringList theirs = purchaseInvoices(m_other);

        // While the progress window shows the second document, before it is built, the user
        // changes the login.
        bool changed = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (changed || !ProgressForm || ProgressForm->progressBar()->value() != marked[1].first)
                return;
            changed = true;
            applyChange(change);
        });
        watch.start();
        w->btnPost->click();
        watch.stop();

        QVERIFY(changed);
        QCOMPARE(m_app->prompts.errors.size(), 1);
        expectMessage(m_app->prompts.errors.last(), message);
        QVERIFY(!m_app->prompts.informations.contains(Posted));
        QCOMPARE(added(ours, purchaseInvoices(m_ours)), QStringList({marked[0].second}));
        QCOMPARE(purchaseInvoices(m_other), theirs);
    }

private:
    static void changes()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("message");
        QTest::newRow("logout") << "logout"
                                << QStringList{
                                       "Nobody is logged in to Vantora Books; log in first"};
        QTest::newRow("login into another company")
            << "other"
            << QStringList{"now logged into \"" + OtherCompany + "\"",
                           "not into \"Kestrel Bay Trading Sdn Bhd\"",
                           "log back into that company or restart the program"};
    }

    void applyChange(const QString &change) const
    {
        if (change == QLatin1String("logout"))
            m_app->company.logout();
        else
            m_app->company.loginTo(m_other);
    }

    static void expectMessage(const QString &shown, const QStringList &parts)
    {
        for (const QString &part : parts)
            QVERIFY2(shown.contains(part), qPrintable(shown));
    }

    // A purchase invoice window with the demo archive loaded, changed to one of our suppliers
    // and verified against our books.
    TfmQuarn *verifiedImport()
    {
        auto *w = m_app->open<TfmQuarn>(QStringLiteral("dxbb_PH_PI"));
        if (!w)
            return nullptr;
        m_app->prompts.nextFileName = m_app->archive(QStringLiteral("PH_PI"));
        w->btnGetFile->click();
        w->edCode->setValue(QStringLiteral("400-K001"));
        w->btnChange->click();
        w->btnVerify->click();
        if (!m_app->prompts.errors.isEmpty() || !w->btnPost->isEnabled())
            return nullptr;
        // Verify passes one document whole; the user also marks the others whose header passed.
        QList<int> rows;
        int row = 0;
        for (w->cdsMain->First(); !w->cdsMain->Eof(); w->cdsMain->Next(), ++row)
            if (w->cdsMain->FieldByName(QStringLiteral("Status"))->AsString() == "Ok")
                rows << row;
        w->cdsMain->First();
        if (rows.isEmpty())
            return nullptr;
        w->ClearAll1->trigger();
        // Marking also marks the focused row: focus the first.
        w->gvMain->setFocusedRowIndex(rows.first());
        w->gvMain->clearSelection();
        for (int r : rows)
            w->gvMain->selectRow(r);
        w->MarkHighlighted1->trigger();
        return w;
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
    QString m_ours;
    QString m_other;
};

QTEST_MAIN(TestLoginChange)
#include "tst_loginchange.moc"
