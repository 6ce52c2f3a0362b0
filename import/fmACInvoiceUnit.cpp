#include "import/fmACInvoiceUnit.h"

#include "import/DocumentActions.h"
#include "import/DocumentDataSets.h"
#include "import/DocumentGrids.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/GuardedSlot.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"
#include "ui_fmACInvoice.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

TfmACInvoice::TfmACInvoice()
    : cdsMainDataSet(new plat::ClientDataSet(this)),
      cdsDocDetail(PrepareACInvoiceDataSets(cdsMainDataSet)),
      ui(std::make_unique<Ui::TfmACInvoice>())
{
    ui->setupUi(this);
    PnlTop = ui->PnlTop;
    cxSplitter = ui->cxSplitter;
    gvMain = ui->gvMain;
    gvDtl = ui->gvDtl;
    btnGetFile = ui->btnGetFile;
    cbPHDocNo = ui->cbPHDocNo;
    edSelect = ui->edSelect;
    edCode = ui->edCode;
    btnChange = ui->btnChange;
    btnVerify = ui->btnVerify;
    btnPost = ui->btnPost;
    edHDRDesc = ui->edHDRDesc;
    MarkHighlighted1 = ui->MarkHighlighted1;
    ClearHighlighted1 = ui->ClearHighlighted1;
    MarkAll1 = ui->MarkAll1;
    ClearAll1 = ui->ClearAll1;

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({MarkHighlighted1, ClearHighlighted1, MarkAll1, ClearAll1});
    gvMain->setPopupMenu(PopupMenu1);
    btnGetFile->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    btnVerify->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnPost->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cxSplitter->setSizes({1000, 120});
    cxSplitter->setStretchFactor(0, 1);
    cxSplitter->setStretchFactor(1, 0);
    // Typing in the box moves through the list without filtering it.
    edCode->setIncrementalFiltering(false);
    edCode->setDropDownWidth(0);
    DeclareACInvoiceGrids(gvMain, cdsMainDataSet, gvDtl, cdsDocDetail);

    connectHandlers();
    plat::runGuarded([this] { FormCreate(); }, this);
    ShowChild();
}

TfmACInvoice::~TfmACInvoice()
{
    // Children go while the window is still whole: the grids before the tables they show, and
    // no handler of this window answers the last signals of its parts.
    edCode->disconnect(this);
    delete cxSplitter;
}

void TfmACInvoice::connectHandlers()
{
    const auto click = [this](QPushButton *button, void (TfmACInvoice::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    click(btnGetFile, &TfmACInvoice::btnGetFileClick);
    click(btnChange, &TfmACInvoice::btnChangeClick);
    click(btnVerify, &TfmACInvoice::btnVerifyClick);
    click(btnPost, &TfmACInvoice::btnPostClick);
    const auto item = [this](QAction *action, void (TfmACInvoice::*handler)()) {
        connect(action, &QAction::triggered, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    item(MarkHighlighted1, &TfmACInvoice::MarkHighlighted1Click);
    item(ClearHighlighted1, &TfmACInvoice::ClearHighlighted1Click);
    item(MarkAll1, &TfmACInvoice::MarkAll1Click);
    item(ClearAll1, &TfmACInvoice::ClearAll1Click);
    connect(edCode, &plat::LookupComboBox::changed, this,
            guardedSlot(this, [this] { edCodePropertiesChange(); }));
}

void TfmACInvoice::FormCreate()
{
    SetCaption(fmMain->lCaption);
    lCaption = fmMain->lCaption;
    lDocTable = fmMain->lDocTable;
    lCompTable = fmMain->lCompTable;
    lDesc = fmMain->lDesc;
    AddWindowListEntry();
    ComServer = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    i = 0;
    Decorate();
    CreateDocumentDataSet(cdsMainDataSet);
}

void TfmACInvoice::Decorate()
{
    edHDRDesc->setText(lDesc);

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
        cbPHDocNo->setChecked(false);
        cbPHDocNo->setText(QStringLiteral("Use Customer Document No"));
    } else {
        cbPHDocNo->setText(QStringLiteral("Use Supplier Document No"));
    }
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

void TfmACInvoice::ClearDocuments()
{
    ClearDocumentGrids(gvMain, gvDtl, cdsMainDataSet);
}

void TfmACInvoice::edCodePropertiesChange()
{
    const bool hasCode = !edCode->text().trimmed().isEmpty();
    btnChange->setEnabled(hasCode);
    // The tick only tells that a company was chosen; the list keeps showing names.
    edSelect->setChecked(hasCode);
}

void TfmACInvoice::RunAction(std::function<void()> action)
{
    RunDocumentAction(std::move(action), Prc, ActionStart, m_actionRunning);
}

void TfmACInvoice::btnGetFileClick()
{
    if (m_actionRunning)
        return;
    const QString lFileName = AskImportArchive(this);
    if (lFileName.isEmpty())
        return;
    RunAction([this, lFileName] { DoGetFile(lFileName); });
}

void TfmACInvoice::btnChangeClick()
{
    RunAction([this] { DoChangeCodes(); });
}

void TfmACInvoice::btnVerifyClick()
{
    RunAction([this] { DoVerify(); });
}

void TfmACInvoice::btnPostClick()
{
    RunAction([this] { DoPost(); });
}

void TfmACInvoice::MarkHighlighted1Click()
{
    RunAction([this] { MarkSelectedRows(QStringLiteral("T"), cdsMainDataSet, gvMain); });
}

void TfmACInvoice::ClearHighlighted1Click()
{
    RunAction([this] { MarkSelectedRows(QStringLiteral("F"), cdsMainDataSet, gvMain); });
}

void TfmACInvoice::MarkAll1Click()
{
    RunAction([this] { MarkAllRecords(QStringLiteral("T"), cdsMainDataSet); });
}

void TfmACInvoice::ClearAll1Click()
{
    RunAction([this] { MarkAllRecords(QStringLiteral("F"), cdsMainDataSet); });
}
