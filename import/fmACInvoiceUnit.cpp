/*
 * Builds the document window for invoices with account lines. The grids are declared on the two
 * tables before FormCreate() takes the opening strings, decorates the window and creates the
 * document table; ShowChild() comes last.
 */
#include "import/fmACInvoiceUnit.h"

#include "import/DocumentDataSets.h"
#include "import/DocumentGrids.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/UserPrompts.h"
#include "ui_fmACInvoice.h"

TfmACInvoice::TfmACInvoice()
    : cdsMainDataSet(Documents()), cdsDocDetail(PrepareACInvoiceDataSets(cdsMainDataSet)),
      ui(std::make_unique<Ui::TfmACInvoice>())
{
    ui->setupUi(this);
    TakeParts(*ui);
    SetUpParts(120);
    DeclareACInvoiceGrids(gvMain, cdsMainDataSet, gvDtl, cdsDocDetail);

    ConnectParts();
    plat::runGuarded([this] { FormCreate(); }, this);
    ShowChild();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
TfmACInvoice::~TfmACInvoice() = default;

void TfmACInvoice::FormCreate()
{
    TakeOpeningStrings();
    i = 0;
    Decorate();
    CreateDocumentDataSet(cdsMainDataSet);
}

void TfmACInvoice::Decorate()
{
    edHDRDesc->setText(lDesc);
    DecorateSide(QString());
}
