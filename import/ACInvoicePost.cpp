#include "import/DocumentPosting.h"
#include "import/fmACInvoiceUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

void TfmACInvoice::DoPost()
{
    // The server objects are kept until the next Post.
    // Customer and supplier documents always carry their company's own details.
    const posting::PostingJob job =
        posting::AccountPostingJob(StartPosting(), *cdsMainDataSet, *cdsDocDetail,
                                   {lDocTable, cbPHDocNo->isChecked(), false, edHDRDesc->text()});
    lMainDataSet = job.target.mainDataSet;
    lDetailDataSet = job.target.detailDataSet;
    int position = 0;
    posting::PostMarkedDocuments(job, position);

    // The grid shows the documents by key: its first row is the lowest key.
    if (gvMain->rowCount() > 0)
        gvMain->setFocusedRowIndex(0);
    FinishPosting();
}
