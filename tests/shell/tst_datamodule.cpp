/*
 * Checks the lookup lists that the data module fills from the server, and the hidden form whose
 * grid views show them. GetData takes a word for the kind of list, makes a server object through
 * the registered class name and loads the matching data sets, which the tests read back by code
 * and field name. Before each test a fresh demo company, a counting server registration and a data
 * module are set up, and the global dmVantora points to that module. The form takes its data sets
 * from there, so module and form must be discarded together after each test.
 */
#include "DemoCompany.h"
#include "platform/automation/OleRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "server/BizAppServer.h"
#include "server/SqliteDb.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/dmVantoraUnit.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Collects one field from all rows, in list order, so comparisons also check the sorting. A list
// that is not open gives an empty result instead of an error.
QStringList values(plat::ClientDataSet *list, const QString &field)
{
    QStringList result;
    if (!list->Active())
        return result;
    for (int row = 0; row < list->RecordCount(); ++row)
        result << list->ValueAt(row, list->FieldByName(field)->Index()).toText();
    return result;
}

// Keeps the order of the fields as well as their names, so a query that returns more columns, or
// the same ones in another order, fails the comparison.
QStringList fieldNames(plat::ClientDataSet *list)
{
    QStringList names;
    for (int i = 0; i < list->FieldCount(); ++i)
        names << list->Fields(i)->FieldName();
    return names;
}

} // namespace

// The lookup lists filled from the demo company, and the lookup form whose views show them.
class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The company comes first,
    // because the servers made later need its login record and database.
    void init()
    {
        m_company = std::make_unique<DemoCompany>();
        m_created = 0;
        // Counts the server objects the fills create.
        plat::RegisterOleClass("Vantora.BizApp", [this]() -> std::shared_ptr<plat::IBizApp> {
            // The factory stands in for the regular registration under the same class name, so the
            // data module uses it without knowing.
            ++m_created;
            return std::make_shared<vantora::BizAppServer>();
        });
        m_dm = std::make_unique<TdmVantora>();
        // The lookup form finds its lists through this global, so it has to be set before a test
        // first asks for the form.
        dmVantora = m_dm.get();
    }
    void cleanup()
    {
        // The form's views point at this data module's lists: both go together.
        delete GetVantoraComLookup();
        m_dm.reset();
        m_company.reset();
        // Puts the regular server registration back. The counting factory refers to this test
        // object, and one test removes the registration altogether.
        vantora::RegisterBizAppServer();
    }

    // Creating the data module must not contact the server; a list opens only when its kind is
    // asked for.
    void listsStartClosed()
    {
        for (plat::ClientDataSet *list :
             {m_dm->cdsAgent, m_dm->cdsArea, m_dm->cdsTerms, m_dm->cdsAR_Customer, m_dm->cdsGL_Acc,
              m_dm->cdsAP_Supplier, m_dm->cdsTax, m_dm->cdsProject})
            QVERIFY(!list->Active());
        QCOMPARE(m_dm->DataSource("dsAR_Customer"), m_dm->cdsAR_Customer);
        QCOMPARE(m_dm->DataSource("dsGL_Acc"), m_dm->cdsGL_Acc);
        QCOMPARE(m_dm->DataSource("dsProject"), m_dm->cdsProject);
        // Only the names beginning with ds are known here. The data set's own name gives null, not
        // an error.
        QCOMPARE(m_dm->DataSource("cdsTax"), nullptr);
    }

    void customersAndSuppliersLeaveOutInactiveAndSuspended()
    {
        m_dm->GetData("AR");
        // The codes come back sorted, and customers who are inactive or suspended are missing from
        // them.
        QCOMPARE(values(m_dm->cdsAR_Customer, "Code"),
                 QStringList({"300-A001", "300-B001", "300-C001", "300-D001", "300-E001",
                              "300-H001", "300-J001"}));
        // Names in Chinese script arrive whole.
        QCOMPARE(values(m_dm->cdsAR_Customer, "CompanyName").last(),
                 QStringLiteral("金龙文具私人有限公司"));
        // Only these three fields are fetched. The hidden agent and area columns of the customer
        // view have no field behind them in this list.
        QCOMPARE(fieldNames(m_dm->cdsAR_Customer),
                 QStringList({"Code", "CompanyName", "CurrencyCode"}));
        // Filling one kind leaves the others closed, so no list is loaded before it is needed.
        QVERIFY(!m_dm->cdsAP_Supplier->Active());

        m_dm->GetData("AP");
        QCOMPARE(values(m_dm->cdsAP_Supplier, "Code"),
                 QStringList({"400-B001", "400-C001", "400-F001", "400-K001", "400-L001"}));
        // Row by row the currencies match the codes above: 400-C001 is in USD and 400-L001 in SGD.
        QCOMPARE(values(m_dm->cdsAP_Supplier, "CurrencyCode"),
                 QStringList({"MYR", "USD", "MYR", "MYR", "SGD"}));
        QCOMPARE(values(m_dm->cdsAP_Supplier, "CompanyName").at(2),
                 QStringLiteral("福源电子有限公司"));
        // Two fills, two server objects: the data module makes a new one each time and does not
        // keep the first.
        QCOMPARE(m_created, 2);
    }

    // This kind fills two lists in one call, agents and tax codes.
    void toolsFillsAgentsAndTaxCodes()
    {
        m_dm->GetData("Tools");
        QCOMPARE(values(m_dm->cdsAgent, "Code"), QStringList({"ALAN", "MEI", "RAJ", "SARAH"}));
        QCOMPARE(fieldNames(m_dm->cdsAgent), QStringList({"Code", "Description"}));
        QCOMPARE(values(m_dm->cdsTax, "Code"),
                 QStringList({"ES", "IM", "NR", "SR", "SV", "TX", "ZR"}));
        QCOMPARE(fieldNames(m_dm->cdsTax), QStringList({"Code", "Description", "TaxRate"}));
        QVERIFY(!m_dm->cdsAR_Customer->Active());
        // Areas, terms and projects are not part of this kind, although the data module has lists
        // for them.
        QVERIFY(!m_dm->cdsArea->Active());
        QVERIFY(!m_dm->cdsTerms->Active());
        QVERIFY(!m_dm->cdsProject->Active());
    }

    void glFillsPostingAccounts()
    {
        m_dm->GetData("GL");
        QCOMPARE(values(m_dm->cdsGL_Acc, "Code"),
                 QStringList({"100-100", "200-100", "200-190", "200-200", "400-200", "400-300",
                              "500-100", "500-200", "510-000", "600-100", "600-200", "900-100",
                              "900-200", "900-210", "900-220", "900-300", "900-400", "900-500"}));
    }

    // Kinds are matched exactly: other letter case or surrounding blanks make a word unknown, and
    // an unknown word is not an error.
    void unknownKindFillsNothingButMakesAServerObject_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("lower case") << "ar";
        QTest::newRow("empty") << "";
        QTest::newRow("other word") << "Stock";
        QTest::newRow("blank around") << " AR ";
    }
    void unknownKindFillsNothingButMakesAServerObject()
    {
        QFETCH(QString, kind);
        m_dm->GetData(kind);
        // The server object is made whatever the kind is, so a missing server would show even for
        // an unknown word.
        QCOMPARE(m_created, 1);
        QVERIFY(!m_dm->cdsAR_Customer->Active());
        QVERIFY(!m_dm->cdsAgent->Active());
        QVERIFY(!m_dm->cdsGL_Acc->Active());
    }

    void refillShowsTheLatestRows()
    {
        m_dm->GetData("AP");
        {
            // Changes the rows over a separate connection, behind the data module's back. The
            // block closes it before the next fill.
            vantora::SqliteDb db(m_company->databasePath(), vantora::SqliteDb::Mode::ReadWrite);
            db.exec("INSERT INTO AP_Supplier (Code, CompanyName, CurrencyCode, Status) "
                    "VALUES ('400-A001', 'Acorn Traders', 'MYR', 'A')");
            db.exec("UPDATE AP_Supplier SET Status = 'S' WHERE Code = '400-K001'");
        }
        m_dm->GetData("AP");
        // The new 400-A001 sorts to the top and the suspended 400-K001 is gone, so there are still
        // five codes. A fill replaces the old rows and does not add to them.
        QCOMPARE(values(m_dm->cdsAP_Supplier, "Code"),
                 QStringList({"400-A001", "400-B001", "400-C001", "400-F001", "400-L001"}));
    }

    // A call that fills two lists can fail halfway. The first list then has its new rows and the
    // second keeps its old ones, so neither is left empty.
    void failedQueryKeepsThatListsRows()
    {
        m_dm->GetData("Tools");
        {
            vantora::SqliteDb db(m_company->databasePath(), vantora::SqliteDb::Mode::ReadWrite);
            db.exec("INSERT INTO Agent (Code, Description) VALUES ('ZED', 'Zed Lim')");
            // Without its table the tax query fails, while the agent query, which runs before it,
            // still works.
            db.exec("DROP TABLE Tax");
        }
        QVERIFY_THROWS_EXCEPTION(plat::Exception, m_dm->GetData("Tools"));
        // Agents were refilled before the tax query failed; the tax codes stay as they were.
        QCOMPARE(values(m_dm->cdsAgent, "Code"),
                 QStringList({"ALAN", "MEI", "RAJ", "SARAH", "ZED"}));
        // The seven codes loaded by the first fill.
        QCOMPARE(values(m_dm->cdsTax, "Code").size(), 7);
    }

    void missingServerFailsAndChangesNothing()
    {
        m_dm->GetData("AR");
        plat::UnregisterOleClass("Vantora.BizApp");
        // With the class name gone, creating the server object fails before any list is touched.
        QVERIFY_THROWS_EXCEPTION(plat::Exception, m_dm->GetData("AR"));
        // The rows from the successful fill are still there, so the user keeps a usable list.
        QCOMPARE(values(m_dm->cdsAR_Customer, "Code").size(), 7);
    }

    void lookupFormIsOneHiddenInstance()
    {
        // The first call creates the form and later calls return the same one, without ever
        // showing it.
        TVantoraComLookup *form = GetVantoraComLookup();
        QVERIFY(form);
        QCOMPARE(GetVantoraComLookup(), form);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Vantora Com Lookup Grid"));
        QCOMPARE(form->size(), QSize(688, 446));
    }

    void viewsBoundToTheDataModule()
    {
        TVantoraComLookup *form = GetVantoraComLookup();
        // Each view must point at the very data set of this test's module; one left over from an
        // earlier test would be a different object.
        QCOMPARE(form->gvARCustomer.dataSet, m_dm->cdsAR_Customer);
        QCOMPARE(form->gvAPSupplier.dataSet, m_dm->cdsAP_Supplier);
        QCOMPARE(form->gvTax.dataSet, m_dm->cdsTax);
        QCOMPARE(form->gvAgent.dataSet, m_dm->cdsAgent);
        QCOMPARE(form->gvArea.dataSet, m_dm->cdsArea);
        QCOMPARE(form->gvTerms.dataSet, m_dm->cdsTerms);
        QCOMPARE(form->gvGLAccount.dataSet, m_dm->cdsGL_Acc);
        QCOMPARE(form->gvARCustomer.options.keyFieldNames, QStringLiteral("Code"));
        QVERIFY(!form->gvTax.options.editing);
        QVERIFY(form->gvTax.options.footer);
    }

    // Each row names a view and a column and gives the caption, field, width and visibility
    // expected there. Fields are compared exactly as the view spells them, which may differ in
    // letter case from the data set's own names: CODE here, Code there.
    void viewColumns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("visible");
        QTest::newRow("customer code") << "gvARCustomer"
                                       << "gvARCustomerCode"
                                       << "Code"
                                       << "CODE" << 102 << true;
        QTest::newRow("customer name") << "gvARCustomer"
                                       << "gvARCustomerCompanyName"
                                       << "Company Name"
                                       << "CompanyName" << 238 << true;
        QTest::newRow("customer currency") << "gvARCustomer"
                                           << "gvARCustomerCurrencyCode"
                                           << "Currency"
                                           << "CurrencyCode" << 54 << true;
        // The agent and area columns are defined but hidden, so they must exist with visible set
        // to false.
        QTest::newRow("customer agent") << "gvARCustomer"
                                        << "gvARCustomerAgent"
                                        << "Agent"
                                        << "AGENT" << 64 << false;
        QTest::newRow("customer area") << "gvARCustomer"
                                       << "gvARCustomerArea"
                                       << "Area"
                                       << "AREA" << 64 << false;
        QTest::newRow("supplier code") << "gvAPSupplier"
                                       << "gvAPSupplierCode"
                                       << "Code"
                                       << "CODE" << 121 << true;
        QTest::newRow("supplier name") << "gvAPSupplier"
                                       << "gvAPSupplierCompanyName"
                                       << "Company Name"
                                       << "CompanyName" << 221 << true;
        QTest::newRow("supplier currency") << "gvAPSupplier"
                                           << "gvAPSupplierCurrencyCode"
                                           << "Currency"
                                           << "CurrencyCode" << 58 << true;
        QTest::newRow("tax code") << "gvTax"
                                  << "gvTaxCode"
                                  << "Tax"
                                  << "CODE" << 104 << true;
        QTest::newRow("tax description") << "gvTax"
                                         << "gvTaxDescription"
                                         << "Description"
                                         << "DESCRIPTION" << 190 << true;
        QTest::newRow("tax rate") << "gvTax"
                                  << "gvTaxTaxRate"
                                  << "Rate"
                                  << "TAXRATE" << 86 << true;
        QTest::newRow("agent description") << "gvAgent"
                                           << "gvAgentDescription"
                                           << "Description"
                                           << "DESCRIPTION" << 250 << true;
        QTest::newRow("account code") << "gvGLAccount"
                                      << "gvGLAccountCode"
                                      << "Code"
                                      << "CODE" << 100 << true;
    }
    void viewColumns()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(int, width);
        QFETCH(bool, visible);
        TVantoraComLookup *form = GetVantoraComLookup();
        // Maps the view names used in the rows to the form's members. A name missing here would
        // give a null pointer that the next statement follows, so a row for another view needs an
        // entry as well.
        const QHash<QString, const plat::GridViewDef *> views{{"gvARCustomer", &form->gvARCustomer},
                                                              {"gvAPSupplier", &form->gvAPSupplier},
                                                              {"gvTax", &form->gvTax},
                                                              {"gvAgent", &form->gvAgent},
                                                              {"gvGLAccount", &form->gvGLAccount}};
        const plat::GridColumn &c = TVantoraComLookup::Column(*views.value(view), column);
        QCOMPARE(c.caption, caption);
        QCOMPARE(c.field, field);
        QCOMPARE(c.width, width);
        QCOMPARE(c.visible, visible);
    }

    void footerCountsTheRows()
    {
        // Loaded before the grid is fetched; the count in the footer has to match the seven
        // customers of this fill.
        m_dm->GetData("AR");
        plat::GridView *grid = GetVantoraComLookup()->GridOf("gvARCustomer");
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 7);
        // The footer of the first column shows the number of rows as text.
        QCOMPARE(grid->footerText(0), QStringLiteral("7"));
        // The second customer column has its own footer drawing, while the same column of the tax
        // view has none.
        QVERIFY(grid->footerPainter(1));
        QVERIFY(!GetVantoraComLookup()->GridOf("gvTax")->footerPainter(1));
    }

    // Calls the drawing handler directly on an image, so the result can be checked by pixels
    // without showing a window.
    void footerHandlerDrawsTheFilterText()
    {
        plat::GridView *grid = GetVantoraComLookup()->GridOf("gvAgent");
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Yellow is neither the white of the image nor the blue of the text, so the fill and the
        // letters can be told apart.
        painter.setBrush(QColor(255, 255, 0));
        // Wide letters cover many pixels, which makes it likely that at least one is pure blue and
        // not blended at an edge.
        grid->setIncrementalFilterText("WWW");
        TVantoraComLookup::gvGLAccountDescriptionCustomDrawFooterCell(painter, QRect(0, 0, 120, 20),
                                                                      *grid);
        // The painter has to finish before the image is read.
        painter.end();
        // Clears the filter text again, so that it does not stay on the form's grid.
        grid->setIncrementalFilterText(QString());
        // The bottom right corner lies far from the text, so yellow there comes from the fill
        // alone.
        QCOMPARE(image.pixelColor(119, 19), QColor(255, 255, 0)); // the whole cell is filled
        bool blue = false;
        // Searches the left half, where the text starts, and stops at the first pure blue pixel;
        // its exact place depends on the font.
        for (int x = 0; x < 60 && !blue; ++x)
            for (int y = 0; y < 20 && !blue; ++y)
                blue = image.pixelColor(x, y) == QColor(0, 0, 255);
        QVERIFY(blue);
    }

private:
    // Holds the database and the login record that the servers read, so it is released after the
    // data module.
    std::unique_ptr<DemoCompany> m_company;
    std::unique_ptr<TdmVantora> m_dm;
    // Counts the server objects made in the current test. The factory holds this object's address,
    // so the registration must not outlive it.
    int m_created = 0;
};

// The lookup form and its grids are widgets, so this needs the full application object.
QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
