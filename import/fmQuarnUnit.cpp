/*
 * Builds the document window for stock lines and keeps its UseMainInfo tick in the options file.
 * Widgets, grids and connections are ready before FormCreate(), which takes the opening strings
 * first because Decorate() depends on them.
 */
#include "import/fmQuarnUnit.h"

#include "import/DocumentDataSets.h"
#include "import/DocumentGrids.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/GuardedSlot.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"
#include "ui_fmQuarn.h"

#include <QCheckBox>
#include <QSignalBlocker>

TfmQuarn::TfmQuarn()
    : cdsMain(Documents()), cdsDtl(PrepareQuarnDataSets(cdsMain)),
      ui(std::make_unique<Ui::TfmQuarn>())
{
    ui->setupUi(this);
    TakeParts(*ui);
    cbUseMainInfo = ui->cbUseMainInfo;
    SetUpParts(116);
    DeclareQuarnGrids(gvMain, cdsMain, gvDtl, cdsDtl);

    ConnectParts();
    connect(edSelect, &QCheckBox::toggled, this,
            guardedSlot(this, [this] { edSelectPropertiesChange(); }));
    connect(cbUseMainInfo, &QCheckBox::toggled, this,
            guardedSlot(this, [this] { cbUseMainInfoClick(); }));
    plat::runGuarded([this] { FormCreate(); }, this);
    ShowChild();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
TfmQuarn::~TfmQuarn() = default;

void TfmQuarn::FormCreate()
{
    TakeOpeningStrings();
    Decorate();
    CreateDocumentDataSet(cdsMain);
    // The field exists only once the table has been created, so the label cannot be set earlier.
    cdsMain->FieldByName(QStringLiteral("CODE"))->SetDisplayLabel(QStringLiteral("Company"));
}

void TfmQuarn::Decorate()
{
    edHDRDesc->setText(lDesc);

    plat::Variant useMainInfo;
    ReadOptionValue(fmMain->sOptionPath, QStringLiteral("UseMainInfo"), useMainInfo);
    // Only the exact text T ticks the box; any other stored value, such as F, leaves it clear.
    const bool tick = useMainInfo.toText() == QStringLiteral("T");
    if (cbUseMainInfo->isChecked() != tick) {
        // A change of state counts as a click; its failure ends Decorate.
        {
            // The toggled signal is already connected to cbUseMainInfoClick(). Without the blocker
            // the handler would run twice, once through guardedSlot and once by the direct call
            // below, whose exception can leave Decorate().
            const QSignalBlocker blocker(cbUseMainInfo);
            cbUseMainInfo->setChecked(tick);
        }
        cbUseMainInfoClick();
    }

    DecorateSide(QStringLiteral("  "), [this](bool customer) {
        cbUseMainInfo->setText(customer ? QStringLiteral("  Use My Maintain Customer Information")
                                        : QStringLiteral("  Use My Maintain Supplier Information"));
    });
}

void TfmQuarn::edSelectPropertiesChange()
{
    const bool byCode = edSelect->isChecked();
    // Switches the column the company box shows between code and company name. The column names
    // belong to the customer or the supplier list, so lCompTable picks the pair; any table other
    // than AR_Customer gets the supplier names.
    if (lCompTable == QStringLiteral("AR_Customer"))
        edCode->setListColumn(byCode ? QStringLiteral("gvARCustomerCode")
                                     : QStringLiteral("gvARCustomerCompanyName"));
    else
        edCode->setListColumn(byCode ? QStringLiteral("gvAPSupplierCode")
                                     : QStringLiteral("gvAPSupplierCompanyName"));
}

void TfmQuarn::cbUseMainInfoClick()
{
    // Stored as T or F, the form Decorate() reads back when the next window opens.
    WriteOptionValue(fmMain->sOptionPath, QStringLiteral("UseMainInfo"),
                     cbUseMainInfo->isChecked() ? plat::Variant(u"T") : plat::Variant(u"F"),
                     QStringLiteral("String"));
}
