#include "DocumentWindowFixture.h"
#include "ImportArchives.h"
#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/ViewSortProxy.h"
#include "server/BizAppServer.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/WindowList.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

template <typename T> T *part(MdiChildForm *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

QString option(const QString &path, const QString &key)
{
    plat::Variant value;
    ReadOptionValue(path, key, value);
    return value.toText();
}

void setOptionsText(const QString &path, const std::function<void(QString &)> &edit)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    edit(text);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QStringList visibleCaptions(plat::GridView *view)
{
    QStringList captions;
    for (int c = 0; c < view->columns().size(); ++c) {
        if (view->column(c).visible)
            captions << view->column(c).caption;
    }
    return captions;
}

// Counts the maximise commands the window posts to itself.
class PostedCommands : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() >= QEvent::User)
            ++count;
        return false;
    }
};

} // namespace

// What both document windows share: creation from the window-opening strings, the look of
// their side, the lookup box, the check boxes, the maximise handling, closing, the clearing of
// the grids and the rule that one action runs at a time.
class TestDocumentFrame : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    void cleanup()
    {
        m_app.reset();
        vantora::RegisterBizAppServer();
    }

    void sides_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("quarn");
        QTest::addColumn<bool>("customer");
        QTest::newRow("sales invoice") << "dxbb_SL_IV" << true << true;
        QTest::newRow("purchase invoice") << "dxbb_PH_PI" << true << false;
        QTest::newRow("customer invoice") << "dxbb_ARIV" << false << true;
        QTest::newRow("supplier credit note") << "dxbb_APSC" << false << false;
    }
    // The look of each side, the panel's controls and their first states.
    void sides()
    {
        QFETCH(QString, item);
        QFETCH(bool, quarn);
        QFETCH(bool, customer);
        MdiChildForm *w = m_app->trigger(item);
        QCOMPARE(m_app->prompts.errors, QStringList());
        const QString docNoText =
            QString(quarn ? "  " : "") +
            (customer ? "Use Customer Document No" : "Use Supplier Document No");
        auto *cbPHDocNo = part<QCheckBox>(w, "cbPHDocNo");
        QCOMPARE(cbPHDocNo->text(), docNoText);
        QCOMPARE(cbPHDocNo->isChecked(), !customer);
        QCOMPARE(cbPHDocNo->focusPolicy(), Qt::ClickFocus);
        auto *edSelect = part<QCheckBox>(w, "edSelect");
        QCOMPARE(edSelect->text(), QString(customer ? "Customer" : "Supplier"));
        QVERIFY(!edSelect->isChecked());
        QCOMPARE(edSelect->toolTip(), QStringLiteral("Click Here to Search By Code"));
        if (quarn) {
            auto *cb = part<QCheckBox>(w, "cbUseMainInfo");
            QCOMPARE(cb->text(), QString(customer ? "  Use My Maintain Customer Information"
                                                  : "  Use My Maintain Supplier Information"));
            QCOMPARE(qobject_cast<TfmQuarn *>(w)->lTax, QString(customer ? "PHTax" : "SLTax"));
        } else {
            QVERIFY(!part<QCheckBox>(w, "cbUseMainInfo"));
            QCOMPARE(qobject_cast<TfmACInvoice *>(w)->lTax, QString(customer ? "PHTax" : "SLTax"));
        }
        const QColor color = customer ? QColor(217, 234, 247) : QColor(242, 236, 215);
        // 16247513 and 14150898 as the system writes colours (blue, green, red).
        QCOMPARE(customer ? 16247513 : 14150898,
                 color.blue() * 65536 + color.green() * 256 + color.red());
        QCOMPARE(part<QFrame>(w, "PnlTop")->palette().color(QPalette::Window), color);
        QCOMPARE(part<QFrame>(w, "PnlTop")->height(), 56);
        auto *edCode = part<plat::LookupComboBox>(w, "edCode");
        QCOMPARE(edCode->lineEdit()->palette().color(QPalette::Base), color);
        QCOMPARE(edCode->width(), quarn ? 215 : 211);
        QVERIFY(!edCode->incrementalFiltering());
        TVantoraComLookup *lookup = GetVantoraComLookup();
        QCOMPARE(edCode->listView(), customer ? &lookup->gvARCustomer : &lookup->gvAPSupplier);
        QCOMPARE(edCode->keyFieldNames(), QStringLiteral("Code"));
        QCOMPARE(edCode->listColumn(),
                 QString(customer ? "gvARCustomerCompanyName" : "gvAPSupplierCompanyName"));
        // The lookup list was filled for the side.
        QVERIFY(edCode->listView()->dataSet->RecordCount() > 0);
        const plat::GridStyleSheet *sheet = &m_app->main->cxStyle.StyleSheets(customer ? 0 : 1);
        QCOMPARE(part<plat::GridView>(w, "gvMain")->gridStyleSheet()->caption, sheet->caption);
        QCOMPARE(part<plat::GridView>(w, "gvDtl")->gridStyleSheet()->caption, sheet->caption);

        auto *edHDRDesc = part<QLineEdit>(w, "edHDRDesc");
        QCOMPARE(edHDRDesc->placeholderText(), QStringLiteral("Header Description"));
        QCOMPARE(edHDRDesc->width(), 260);
        const QStringList buttons{"btnGetFile", "btnChange", "btnVerify", "btnPost"};
        for (const QString &name : buttons) {
            auto *b = w->findChild<QPushButton *>(name);
            QCOMPARE(b->isEnabled(), name == "btnGetFile");
            QCOMPARE(b->size(), QSize(88, 29));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(part<QPushButton>(w, "btnVerify")->text(), QStringLiteral("&Verify    "));
        QCOMPARE(part<QPushButton>(w, "btnPost")->text(),
                 QString(quarn ? "&Post To A/c" : "Post To A/c"));
        QCOMPARE(part<QPushButton>(w, "btnGetFile")->text(), QStringLiteral("&Get File"));
        QCOMPARE(part<QPushButton>(w, "btnChange")->text(), QStringLiteral("&Change"));
        // The window opens wide enough for the panel's controls not to overlap.
        m_app->main->resize(1300, 800);
        m_app->main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->main));
        QVERIFY(w->width() >= w->minimumSizeHint().width());
        QVERIFY(part<QLineEdit>(w, "edHDRDesc")->mapTo(w, QPoint(259, 0)).x() <
                part<QPushButton>(w, "btnChange")->mapTo(w, QPoint(0, 0)).x());
    }

    // Tab order of the panel's controls.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("sales and purchase")
            << "dxbb_SL_QT"
            << QStringList{"btnGetFile", "cbPHDocNo", "edSelect",      "edCode",   "btnChange",
                           "btnVerify",  "btnPost",   "cbUseMainInfo", "edHDRDesc"};
        QTest::newRow("customer and supplier")
            << "dxbb_ARDN" << QStringList{"btnGetFile", "cbPHDocNo", "edSelect", "edCode",
                                          "btnChange",  "btnVerify", "btnPost",  "edHDRDesc"};
    }
    void tabOrder()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, order);
        MdiChildForm *w = m_app->trigger(item);
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget *from = w->findChild<QWidget *>(order.at(i));
            QWidget *to = w->findChild<QWidget *>(order.at(i + 1));
            // The lookup box's own edit takes part in the chain.
            QWidget *next = from->nextInFocusChain();
            while (next && next != to && to->isAncestorOf(next) == false &&
                   from->isAncestorOf(next))
                next = next->nextInFocusChain();
            QVERIFY2(next == to || to->isAncestorOf(next),
                     qPrintable(order.at(i) + " -> " + order.at(i + 1)));
        }
    }

    void gridColumns()
    {
        auto *q = m_app->open<TfmQuarn>("dxbb_SL_DO");
        QCOMPARE(visibleCaptions(q->gvMain),
                 QStringList({" ", "", "Doc No", "Date", "Code", "Company", "Currency", "Amount"}));
        QCOMPARE(visibleCaptions(q->gvDtl),
                 QStringList({"", "Item Code", "Description", "Qty", "", "U/Price", "Disc",
                              "Sub Total", "Tax", "Tax Rate", "Project", "Tax Incl.", "Tax Amount",
                              "Sub Total (Tax)"}));
        QVERIFY(q->gvMain->options().filterButtons);
        QVERIFY(!q->gvMain->options().deleting);
        QVERIFY(q->gvMain->options().multiSelect);
        QVERIFY(q->gvDtl->options().appending);
        QVERIFY(!q->gvDtl->options().deleting);
        QCOMPARE(q->gvMain->column(0).width, 32);
        QVERIFY(q->gvMain->column(0).writeOnClick);
        QCOMPARE(q->gvMain->dataSetModel()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Status"));

        auto *a = m_app->open<TfmACInvoice>("dxbb_APSD");
        QCOMPARE(visibleCaptions(a->gvMain),
                 QStringList({" ", "", "Doc No.", "Code", "Date", "Description", "Terms", "Rate",
                              "Amount"}));
        QCOMPARE(visibleCaptions(a->gvDtl),
                 QStringList({"", "GL A/C", "Description", "Project", "Amount", "Tax Incl.", "Tax",
                              "Tax Rate", "TaxAmt", "SubTotal (Tax)"}));
        QVERIFY(!a->gvMain->options().filterButtons);
        QVERIFY(a->gvMain->options().deleting);
        QCOMPARE(a->gvMain->sortField(), QStringLiteral("DOCKEY"));
        QCOMPARE(a->gvMain->column(0).width, 20);
        QVERIFY(!a->gvMain->column(0).moveable);
        QVERIFY(!a->gvMain->column(0).writeOnClick);
        QVERIFY(!a->gvDtl->options().inserting);
        QVERIFY(a->gvDtl->options().deleting);

        // Field kinds and sizes of the tables.
        QCOMPARE(q->cdsMain->FieldCount(), 56);
        QCOMPARE(q->cdsDtl->FieldCount(), 38);
        QCOMPARE(a->cdsMainDataSet->FieldCount(), 28);
        QCOMPARE(a->cdsDocDetail->FieldCount(), 16);
        QCOMPARE(q->cdsMain->FieldByName("DOCNO")->Required(), true);
        QCOMPARE(q->cdsMain->FieldByName("CurrencyRate")->Def().size, 14);
        QCOMPARE(q->cdsMain->FieldByName("CurrencyRate")->Def().scale, 6);
        QCOMPARE(q->cdsDtl->FieldByName("SEQ")->DataType(), plat::FieldType::LargeInt);
        // Text is Unicode, sized in characters; the third description is held as text.
        QCOMPARE(q->cdsMain->FieldByName("DOCNO")->DataType(), plat::FieldType::WideString);
        QCOMPARE(q->cdsMain->FieldByName("DOCNO")->Size(), 20);
        QCOMPARE(q->cdsMain->FieldByName("Status")->DataType(), plat::FieldType::WideMemo);
        QCOMPARE(a->cdsDocDetail->FieldByName("DESCRIPTION")->DataType(),
                 plat::FieldType::WideString);
        QCOMPARE(q->cdsDtl->FieldByName("DESCRIPTION3")->DataType(), plat::FieldType::WideMemo);
        QCOMPARE(q->cdsMain->FieldByName("NOTE")->DataType(), plat::FieldType::Blob);
        QCOMPARE(q->cdsMain->IndexFieldNames(), QStringLiteral("DocNo"));
        QCOMPARE(q->cdsDtl->IndexFieldNames(), QStringLiteral("Seq"));
    }

    // The demo's customer and supplier named in Chinese script: the list shows the names, and the
    // box shows the chosen one's name, found by typing its first characters as Chinese is typed.
    void lookupShowsNamesInChineseScript_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("customer") << "dxbb_ARIV"
                                  << "300-J001"
                                  << "金龙文具私人有限公司";
        QTest::newRow("supplier") << "dxbb_APPI"
                                  << "400-F001"
                                  << "福源电子有限公司";
    }
    void lookupShowsNamesInChineseScript()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        QFETCH(QString, name);
        MdiChildForm *w = m_app->trigger(item);
        auto *edCode = part<plat::LookupComboBox>(w, "edCode");
        edCode->showPopup();
        QInputMethodEvent typed;
        typed.setCommitString(name.left(2));
        QApplication::sendEvent(edCode->lineEdit(), &typed);
        // The box does not filter its list: the first row whose name begins so is focused.
        plat::GridView *list = edCode->popupGrid();
        const int row = list->focusedRowIndex();
        QVERIFY(row > 0);
        const int nameColumn = list->columnIndexByField("CompanyName");
        QCOMPARE(list->viewModel()->index(row, nameColumn).data().toString(), name);
        QTest::keyClick(edCode->lineEdit(), Qt::Key_Return);
        QCOMPARE(edCode->value().toText(), code);
        QCOMPARE(edCode->text(), name);
    }

    // "UseMainInfo": ticked exactly for "T"; any other state is written back as "F" at once.
    void useMainInfo_data()
    {
        QTest::addColumn<QString>("stored"); // "-" for a missing option
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("after");
        QTest::newRow("missing") << "-" << false << "F";
        QTest::newRow("F") << "F" << false << "F";
        QTest::newRow("empty") << "" << false << "F";
        QTest::newRow("T") << "T" << true << "T";
    }
    void useMainInfo()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        QFETCH(QString, after);
        const QString path = m_app->optionsPath();
        if (stored == "-")
            setOptionsText(path, [](QString &text) {
                text.remove(QRegularExpression("<ROW[^>]*DESCRIPTION=\"UseMainInfo\"[^>]*/>"));
            });
        else
            WriteOptionValue(path, "UseMainInfo", stored, "String");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PO");
        QCOMPARE(m_app->prompts.errors, QStringList());
        QCOMPARE(w->cbUseMainInfo->isChecked(), ticked);
        QCOMPARE(option(path, "UseMainInfo"), after);
        if (stored == "T") {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            file.close();
        }
        // A click stores the new state.
        w->cbUseMainInfo->click();
        QCOMPARE(option(path, "UseMainInfo"), QString(ticked ? "F" : "T"));
    }

    // A failing creation step is shown; the window still opens, listed, and skips the rest.
    void creationFailures()
    {
        plat::UnregisterOleClass("Vantora.BizApp");
        auto *w = m_app->open<TfmQuarn>("dxbb_SL_SO");
        QVERIFY(w);
        QCOMPARE(m_app->prompts.errors.size(), 1);
        QVERIFY(m_app->prompts.errors.first().contains("Vantora.BizApp"));
        QCOMPARE(w->Caption(), QStringLiteral("Sales Order..."));
        QCOMPARE(m_app->main->dxBarListWindows->Count(), 1);
        QCOMPARE(w->edHDRDesc->text(), QString()); // Decorate did not run
        QVERIFY(!w->cdsMain->Active());
        // Later actions fail with the dataset's own error.
        m_app->prompts.nextFileName = m_app->archive("SL_SO");
        w->btnGetFile->click();
        QCOMPARE(m_app->prompts.errors.last(),
                 QStringLiteral("Cannot perform this operation on a closed dataset"));
        vantora::RegisterBizAppServer();

        // An options file that cannot be read stops Decorate after the description: a customer
        // side window keeps the form's own "Supplier" caption, which Decorate would have changed.
        QFile::remove(m_app->optionsPath());
        auto *q = m_app->open<TfmQuarn>("dxbb_SL_CS");
        QCOMPARE(m_app->prompts.errors.size(), 3);
        QCOMPARE(q->edHDRDesc->text(), QStringLiteral("Cash Sales"));
        QCOMPARE(q->edSelect->text(), QStringLiteral("Supplier"));
        QVERIFY(!q->cdsMain->Active());
    }

    // The lookup box: a chosen company enables Change and ticks edSelect, which in the sales and
    // purchase window switches the shown column to codes; blanks count as empty.
    void lookupBox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("quarn");
        QTest::newRow("sales and purchase") << "dxbb_PH_PQ" << true;
        QTest::newRow("customer and supplier") << "dxbb_APPI" << false;
    }
    void lookupBox()
    {
        QFETCH(QString, item);
        QFETCH(bool, quarn);
        MdiChildForm *w = m_app->trigger(item);
        auto *edCode = part<plat::LookupComboBox>(w, "edCode");
        auto *edSelect = part<QCheckBox>(w, "edSelect");
        auto *btnChange = part<QPushButton>(w, "btnChange");
        edCode->setValue(QStringLiteral("400-K001"));
        QVERIFY(btnChange->isEnabled());
        QVERIFY(edSelect->isChecked());
        QCOMPARE(edCode->listColumn(),
                 QString(quarn ? "gvAPSupplierCode" : "gvAPSupplierCompanyName"));
        QCOMPARE(edCode->text(), QString(quarn ? "400-K001" : "Kinta Furniture Works"));
        edCode->clear();
        QVERIFY(!btnChange->isEnabled());
        QVERIFY(!edSelect->isChecked());
        QCOMPARE(edCode->listColumn(), QStringLiteral("gvAPSupplierCompanyName"));
        edCode->lineEdit()->setText(QStringLiteral("   "));
        emit edCode->changed();
        QVERIFY(!btnChange->isEnabled());
        QVERIFY(!edSelect->isChecked());
        // Ticking edSelect by hand with an empty box switches the list to codes (sales and
        // purchase only).
        edSelect->setChecked(true);
        QCOMPARE(edCode->listColumn(),
                 QString(quarn ? "gvAPSupplierCode" : "gvAPSupplierCompanyName"));
    }

    // Maximising fits the window to the client area; a window that already fits changes
    // nothing; every change but the fifth, tenth ... posts one more command.
    void maximiseFitsTheClientArea()
    {
        TfmMain *main = m_app->main;
        main->resize(1200, 700); // wider than the window's minimum
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        MdiChildForm *w = m_app->trigger("dxbb_SL_CN");
        PostedCommands posted;
        w->installEventFilter(&posted);
        const QRect client(QPoint(0, 0), main->MDIClient()->viewport()->size());
        for (int change = 1; change <= 11; ++change) {
            w->subWindow()->setGeometry(20, 20, 400, 300);
            const int before = posted.count;
            MdiChildForm::SysCommandMessage message{MdiChildForm::SC_MAXIMIZE + 2, 1};
            w->HandleSysCommand(message);
            QCOMPARE(message.Result, 0L);
            QCOMPARE(w->subWindow()->geometry(), client);
            QCOMPARE(w->FCount(), change % 5);
            QCoreApplication::sendPostedEvents(w);
            QCOMPARE(posted.count - before, change % 5 == 0 ? 0 : 1);
            // The posted command finds the window fitted: no change, no count.
            QCOMPARE(w->FCount(), change % 5);
        }
        QVERIFY(!w->subWindow()->isMaximized());
        // The title bar's maximise takes the same way.
        w->subWindow()->setGeometry(10, 10, 300, 200);
        w->subWindow()->showMaximized();
        QCoreApplication::sendPostedEvents(w);
        QVERIFY(!w->subWindow()->isMaximized());
        QCOMPARE(w->subWindow()->geometry(), client);
        QCOMPARE(w->FCount(), 2);
        // Other commands take the standard way.
        MdiChildForm::SysCommandMessage minimise{MdiChildForm::SC_MINIMIZE, 0};
        w->HandleSysCommand(minimise);
        QVERIFY(w->subWindow()->isMinimized());
    }

    // Closing frees the window: its entry goes, nothing is asked or saved.
    void closeFreesTheWindow()
    {
        QPointer<MdiChildForm> w = m_app->trigger("dxbb_ARCN");
        QVERIFY(w->subWindow()->close());
        DocumentWindowFixture::flushDeletes();
        QVERIFY(w.isNull());
        QCOMPARE(m_app->main->dxBarListWindows->Count(), 0);
        QCOMPARE(m_app->prompts.confirmations, QStringList());
    }

    // ClearDocuments on empty tables deletes nothing and leaves them open and unfiltered; on
    // loaded ones it empties both.
    void clearDocuments()
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        w->ClearDocuments();
        QVERIFY(w->cdsMain->Active());
        QVERIFY(!w->cdsMain->Filtered());
        QCOMPARE(w->cdsMain->RecordCount(), 0);
        m_app->prompts.nextFileName = m_app->archive("PH_PI");
        w->btnGetFile->click();
        QCOMPARE(w->cdsMain->RecordCount(), 12);
        // Documents hidden by a filter of the table or of a grid column go too.
        w->cdsMain->SetFilter("CODE='400-B001'");
        w->cdsMain->SetFiltered(true);
        const int codeColumn = w->gvMain->columnIndexByField("CODE");
        w->gvMain->setColumnFilter(codeColumn, "400-K001");
        w->ClearDocuments();
        QVERIFY(!w->cdsMain->Filtered());
        QCOMPARE(w->cdsMain->Filter(), QString());
        QCOMPARE(w->cdsMain->RecordCount(), 0);
        QVERIFY(w->cdsDtl->Active());
        QCOMPARE(w->cdsDtl->RecordCount(), 0);
    }

    // While an action of a window runs, a command of the same window started from the feedback
    // window's event processing is ignored; another window's commands still run.
    void oneActionAtATime()
    {
        auto *w = m_app->open<TfmQuarn>("dxbb_PH_PI");
        auto *other = m_app->open<TfmQuarn>("dxbb_PH_PO");
        m_app->prompts.nextFileName = m_app->archive("PH_PI");
        w->btnGetFile->click();
        w->edCode->setValue(QStringLiteral("400-K001"));
        other->edCode->setValue(QStringLiteral("400-K001"));
        bool sawRunning = false;
        QTimer::singleShot(0, w, [&] {
            sawRunning = w->ActionRunning();
            w->btnChange->click();  // ignored
            w->btnVerify->click();  // ignored
            other->DoChangeCodes(); // another window: runs
        });
        w->btnVerify->click();
        QVERIFY(sawRunning);
        QVERIFY(!w->ActionRunning());
        QCOMPARE(m_app->prompts.informations, QStringList({"Changes Done."}));
        QCOMPARE(w->cdsMain->FieldByName("Code")->AsString(), QStringLiteral("400-B001"));
        // Afterwards the window's commands run again.
        w->btnChange->click();
        QCOMPARE(m_app->prompts.informations.size(), 2);
    }

private:
    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestDocumentFrame)
#include "tst_documentframe.moc"
