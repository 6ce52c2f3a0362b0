/*
 * Gives both document windows their shared behaviour: setting up the parts, loading an archive,
 * the start and end of posting, and running one action at a time. Setup depends on order, since
 * the parts must be taken from the form before they are set up or connected, and the strings
 * copied from fmMain before the side is decorated. After that, clicks on buttons and menu items go
 * through RunAction, which marks the window busy in m_activity and hands the work to
 * fmMain->ShowWait. The work itself is a virtual Do method or a marking helper over the documents
 * table.
 */
#include "import/DocumentWindow.h"

#include "import/DocumentActions.h"
#include "import/DocumentDataSets.h"
#include "import/DocumentPosting.h"
#include "import/WindowInputHold.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/GuardedSlot.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTableView>

// The table is a child of the window, so QObject frees it only after the destructor body has
// deleted the splitter and the grids inside it.
DocumentWindow::DocumentWindow() : m_documents(new plat::ClientDataSet(this)) {}

DocumentWindow::~DocumentWindow()
{
    // Children go while the window is still whole: the grids before the tables they show, and
    // no handler of this window answers the last signals of its parts.
    edCode->disconnect(this);
    delete cxSplitter;
}

void DocumentWindow::SetUpParts(int lineGridHeight)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({MarkHighlighted1, ClearHighlighted1, MarkAll1, ClearAll1});
    gvMain->setPopupMenu(PopupMenu1);
    btnGetFile->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    btnVerify->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnPost->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cxSplitter->setSizes({1000, lineGridHeight});
    // With factors 1 and 0, extra height from enlarging the window goes to the master grid and the
    // line grid keeps its own.
    cxSplitter->setStretchFactor(0, 1);
    cxSplitter->setStretchFactor(1, 0);
    // Typing in the box moves through the list without filtering it.
    edCode->setIncrementalFiltering(false);
    edCode->setDropDownWidth(0);
}

void DocumentWindow::ConnectParts()
{
    const auto click = [this](QPushButton *button, void (DocumentWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    click(btnGetFile, &DocumentWindow::btnGetFileClick);
    click(btnChange, &DocumentWindow::btnChangeClick);
    click(btnVerify, &DocumentWindow::btnVerifyClick);
    click(btnPost, &DocumentWindow::btnPostClick);
    const auto item = [this](QAction *action, void (DocumentWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    item(MarkHighlighted1, &DocumentWindow::MarkHighlighted1Click);
    item(ClearHighlighted1, &DocumentWindow::ClearHighlighted1Click);
    item(MarkAll1, &DocumentWindow::MarkAll1Click);
    item(ClearAll1, &DocumentWindow::ClearAll1Click);
    connect(edCode, &plat::LookupComboBox::changed, this,
            guardedSlot(this, [this] { edCodePropertiesChange(); }));
}

void DocumentWindow::TakeOpeningStrings()
{
    SetCaption(fmMain->lCaption);
    lCaption = fmMain->lCaption;
    lDocTable = fmMain->lDocTable;
    lCompTable = fmMain->lCompTable;
    lDesc = fmMain->lDesc;
    // Comes after SetCaption: the entry takes the caption of this moment as the list caption,
    // which RunAction and the closing message use later.
    AddWindowListEntry();
    ComServer = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
}

void DocumentWindow::DecorateSide(const QString &docNoIndent,
                                  const std::function<void(bool customer)> &sideTexts)
{
    // Any other table name counts as the supplier side, including one that differs only in case.
    const bool customer = lCompTable == QStringLiteral("AR_Customer");
    dmVantora->GetData(customer ? QStringLiteral("AR") : QStringLiteral("AP"));
    lTax = customer ? QStringLiteral("PHTax") : QStringLiteral("SLTax");
    const QColor color = customer ? CustomerSideColor() : SupplierSideColor();
    PaintBackground(PnlTop, color);
    PaintSplitter(cxSplitter, color);
    // The description box takes the panel's colour.
    PaintEditBox(edHDRDesc, color);
    edSelect->setText(customer ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
    if (customer) {
        // Only the customer side clears the tick; the supplier side keeps the state the box
        // already has.
        cbPHDocNo->setChecked(false);
        cbPHDocNo->setText(docNoIndent + QStringLiteral("Use Customer Document No"));
    } else {
        cbPHDocNo->setText(docNoIndent + QStringLiteral("Use Supplier Document No"));
    }
    if (sideTexts)
        sideTexts(customer);
    const plat::GridStyleSheet &sheet = fmMain->cxStyle.StyleSheets(
        customer ? StyleRepository::DevExpress : StyleRepository::Maple);
    gvMain->setGridStyleSheet(&sheet);
    gvDtl->setGridStyleSheet(&sheet);
    PaintEditBox(edCode, color);
    TVantoraComLookup *lookup = GetVantoraComLookup();
    edCode->setListView(customer ? &lookup->gvARCustomer : &lookup->gvAPSupplier);
    edCode->setKeyFieldNames(QStringLiteral("Code"));
    edCode->setListColumn(customer ? QStringLiteral("gvARCustomerCompanyName")
                                   : QStringLiteral("gvAPSupplierCompanyName"));
}

void DocumentWindow::LoadArchive(const QString &lFileName, plat::ClientDataSet *lines,
                                 const std::function<void()> &load,
                                 const std::function<void()> &moreClosingSteps)
{
    ClearDocuments();
    // Unpacking can fail before the controls are switched off. The flag then keeps the closing
    // steps from switching on controls that this run never switched off.
    bool suspended = false;
    const auto closingSteps = [&] {
        m_documents->First();
        // After a failed load this counts whatever rows arrived before the failure, so a partly
        // loaded archive can still be verified.
        btnVerify->setEnabled(m_documents->RecordCount() > 0);
        // New documents have not been checked yet; VerifyDocuments enables the Post button it is
        // given when its run ends.
        btnPost->setEnabled(false);
        if (suspended) {
            m_documents->EnableControls();
            lines->EnableControls();
        }
        if (moreClosingSteps)
            moreClosingSteps();
        // the keys go on in this window, in its documents
        gvMain->tableView()->setFocus();
    };
    try {
        fmMain->UnZipFile(lFileName);
        m_documents->DisableControls();
        lines->DisableControls();
        suspended = true;
        load();
    } catch (...) {
        closingSteps();
        throw;
    }
    closingSteps();
}

posting::PostingTarget DocumentWindow::StartPosting()
{
    // A missing server ends the run here, before BizObject changes.
    if (!ComServer)
        throw plat::AutomationError(
            QStringLiteral("The window has no automation server to post through"));
    posting::PostingTarget target = posting::FindPostingTarget(*ComServer, lDocTable);
    BizObject = target.bizObject;
    return target;
}

void DocumentWindow::FinishPosting()
{
    plat::userPrompts().information(this,
                                    QStringLiteral("Record(s) successfully posted to database"));
    // Counts all loaded documents, marked or not; with none left both buttons go off.
    const bool documents = m_documents->RecordCount() > 0;
    btnPost->setEnabled(documents);
    btnVerify->setEnabled(documents);
}

void DocumentWindow::ClearDocuments()
{
    ClearDocumentGrids(gvMain, gvDtl, m_documents);
}

void DocumentWindow::edCodePropertiesChange()
{
    // Blanks alone count as no code and leave the Change button disabled.
    const bool hasCode = !edCode->text().trimmed().isEmpty();
    btnChange->setEnabled(hasCode);
    // The tick tells that a company was chosen; the sales and purchase window then also lists
    // the companies by code.
    edSelect->setChecked(hasCode);
}

void DocumentWindow::RunAction(const QString &activity, std::function<void()> action)
{
    // A second action started from the feedback window's event processing would run inside the
    // first and disturb its walk over the rows: it is ignored.
    if (ActionRunning())
        return;
    Prc = std::move(action);
    // Kept alive here even when the action replaces Prc.
    const std::function<void()> current = Prc;
    // Must not be empty, because ActionRunning takes an empty text for idle. closeEvent puts it
    // into its message: "posting documents" gives "is still posting documents".
    m_activity = activity;
    // Locals end in reverse order: the input hold goes first, then the listing, and m_activity is
    // cleared last, so the window counts as busy until both are gone.
    const auto idleAgain = qScopeGuard([this] { m_activity.clear(); });
    const RunningActions::Listing listed = fmMain->runningActions.List(ListCaption(), activity);
    const WindowInputHold hold(this);
    ActionStart.start();
    // The error box is shown before the window is free again: closing the window under its own
    // message box would destroy the box as well.
    plat::runGuarded([&] { fmMain->ShowWait(current); }, this);
}

void DocumentWindow::btnGetFileClick()
{
    // RunAction makes the same test, but only after the user would have chosen an archive in vain.
    if (ActionRunning())
        return;
    const QString lFileName = AskImportArchive(this);
    // Without a file name no action starts, so the documents already loaded stay.
    if (lFileName.isEmpty())
        return;
    RunAction(QStringLiteral("loading documents"), [this, lFileName] { DoGetFile(lFileName); });
}

void DocumentWindow::btnChangeClick()
{
    RunAction(QStringLiteral("changing codes"), [this] { DoChangeCodes(); });
}

void DocumentWindow::btnVerifyClick()
{
    RunAction(QStringLiteral("verifying documents"), [this] { DoVerify(); });
}

void DocumentWindow::btnPostClick()
{
    RunAction(QStringLiteral("posting documents"), [this] { DoPost(); });
}

void DocumentWindow::MarkHighlighted1Click()
{
    // "T" is the mark VerifyDocuments looks for in Checked; rows with another value are passed
    // over.
    RunAction(QStringLiteral("marking documents"),
              [this] { MarkSelectedRows(QStringLiteral("T"), m_documents, gvMain); });
}

void DocumentWindow::ClearHighlighted1Click()
{
    RunAction(QStringLiteral("marking documents"),
              [this] { MarkSelectedRows(QStringLiteral("F"), m_documents, gvMain); });
}

void DocumentWindow::MarkAll1Click()
{
    // Works on the table without the grid, so the selection plays no part.
    RunAction(QStringLiteral("marking documents"),
              [this] { MarkAllRecords(QStringLiteral("T"), m_documents); });
}

void DocumentWindow::ClearAll1Click()
{
    RunAction(QStringLiteral("marking documents"),
              [this] { MarkAllRecords(QStringLiteral("F"), m_documents); });
}
