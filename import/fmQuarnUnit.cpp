#include "import/fmQuarnUnit.h"

#include "import/DocumentActions.h"
#include "import/DocumentDataSets.h"
#include "import/DocumentGrids.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/GuardedSlot.h"
#include "shell/VantoraComLookupUnit.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"
#include "ui_fmQuarn.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

TfmQuarn::TfmQuarn()
    : cdsMain(new plat::ClientDataSet(this)), cdsDtl(PrepareQuarnDataSets(cdsMain)),
      ui(std::make_unique<Ui::TfmQuarn>())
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
    cbUseMainInfo = ui->cbUseMainInfo;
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
    cxSplitter->setSizes({1000, 116});
    cxSplitter->setStretchFactor(0, 1);
    cxSplitter->setStretchFactor(1, 0);
    // Typing in the box moves through the list without filtering it.
    edCode->setIncrementalFiltering(false);
    edCode->setDropDownWidth(0);
    DeclareQuarnGrids(gvMain, cdsMain, gvDtl, cdsDtl);

    connectHandlers();
    plat::runGuarded([this] { FormCreate(); }, this);
    ShowChild();
}

TfmQuarn::~TfmQuarn()
{
    // Children go while the window is still whole: the grids before the tables they show, and
    // no handler of this window answers the last signals of its parts.
    edCode->disconnect(this);
    delete cxSplitter;
}

void TfmQuarn::connectHandlers()
{
    const auto click = [this](QPushButton *button, void (TfmQuarn::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    click(btnGetFile, &TfmQuarn::btnGetFileClick);
    click(btnChange, &TfmQuarn::btnChangeClick);
    click(btnVerify, &TfmQuarn::btnVerifyClick);
    click(btnPost, &TfmQuarn::btnPostClick);
    const auto item = [this](QAction *action, void (TfmQuarn::*handler)()) {
        connect(action, &QAction::triggered, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    item(MarkHighlighted1, &TfmQuarn::MarkHighlighted1Click);
    item(ClearHighlighted1, &TfmQuarn::ClearHighlighted1Click);
    item(MarkAll1, &TfmQuarn::MarkAll1Click);
    item(ClearAll1, &TfmQuarn::ClearAll1Click);
    connect(edCode, &plat::LookupComboBox::changed, this,
            guardedSlot(this, [this] { edCodePropertiesChange(); }));
    connect(edSelect, &QCheckBox::toggled, this,
            guardedSlot(this, [this] { edSelectPropertiesChange(); }));
    connect(cbUseMainInfo, &QCheckBox::toggled, this,
            guardedSlot(this, [this] { cbUseMainInfoClick(); }));
}

void TfmQuarn::FormCreate()
{
    SetCaption(fmMain->lCaption);
    lCaption = fmMain->lCaption;
    lDocTable = fmMain->lDocTable;
    lCompTable = fmMain->lCompTable;
    lDesc = fmMain->lDesc;
    AddWindowListEntry();
    ComServer = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
    Decorate();
    CreateDocumentDataSet(cdsMain);
    cdsMain->FieldByName(QStringLiteral("CODE"))->SetDisplayLabel(QStringLiteral("Company"));
}

void TfmQuarn::Decorate()
{
    edHDRDesc->setText(lDesc);

    plat::Variant useMainInfo;
    ReadOptionValue(fmMain->sOptionPath, QStringLiteral("UseMainInfo"), useMainInfo);
    const bool tick = useMainInfo.toText() == QStringLiteral("T");
    if (cbUseMainInfo->isChecked() != tick) {
        // A change of state counts as a click; its failure ends Decorate.
        {
            const QSignalBlocker blocker(cbUseMainInfo);
            cbUseMainInfo->setChecked(tick);
        }
        cbUseMainInfoClick();
    }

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
        cbPHDocNo->setText(QStringLiteral("  Use Customer Document No"));
        cbUseMainInfo->setText(QStringLiteral("  Use My Maintain Customer Information"));
    } else {
        cbPHDocNo->setText(QStringLiteral("  Use Supplier Document No"));
        cbUseMainInfo->setText(QStringLiteral("  Use My Maintain Supplier Information"));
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

void TfmQuarn::ClearDocuments()
{
    ClearDocumentGrids(gvMain, gvDtl, cdsMain);
}

void TfmQuarn::edCodePropertiesChange()
{
    const bool hasCode = !edCode->text().trimmed().isEmpty();
    btnChange->setEnabled(hasCode);
    edSelect->setChecked(hasCode);
}

void TfmQuarn::edSelectPropertiesChange()
{
    const bool byCode = edSelect->isChecked();
    if (lCompTable == QStringLiteral("AR_Customer"))
        edCode->setListColumn(byCode ? QStringLiteral("gvARCustomerCode")
                                     : QStringLiteral("gvARCustomerCompanyName"));
    else
        edCode->setListColumn(byCode ? QStringLiteral("gvAPSupplierCode")
                                     : QStringLiteral("gvAPSupplierCompanyName"));
}

void TfmQuarn::cbUseMainInfoClick()
{
    WriteOptionValue(fmMain->sOptionPath, QStringLiteral("UseMainInfo"),
                     cbUseMainInfo->isChecked() ? plat::Variant(u"T") : plat::Variant(u"F"),
                     QStringLiteral("String"));
}

void TfmQuarn::RunAction(std::function<void()> action)
{
    RunDocumentAction(std::move(action), Prc, ActionStart, m_actionRunning);
}

void TfmQuarn::btnGetFileClick()
{
    if (m_actionRunning)
        return;
    const QString lFileName = AskImportArchive(this);
    if (lFileName.isEmpty())
        return;
    RunAction([this, lFileName] { DoGetFile(lFileName); });
}

void TfmQuarn::btnChangeClick()
{
    RunAction([this] { DoChangeCodes(); });
}

void TfmQuarn::btnVerifyClick()
{
    RunAction([this] { DoVerify(); });
}

void TfmQuarn::btnPostClick()
{
    RunAction([this] { DoPost(); });
}

void TfmQuarn::MarkHighlighted1Click()
{
    RunAction([this] { MarkSelectedRows(QStringLiteral("T"), cdsMain, gvMain); });
}

void TfmQuarn::ClearHighlighted1Click()
{
    RunAction([this] { MarkSelectedRows(QStringLiteral("F"), cdsMain, gvMain); });
}

void TfmQuarn::MarkAll1Click()
{
    RunAction([this] { MarkAllRecords(QStringLiteral("T"), cdsMain); });
}

void TfmQuarn::ClearAll1Click()
{
    RunAction([this] { MarkAllRecords(QStringLiteral("F"), cdsMain); });
}
