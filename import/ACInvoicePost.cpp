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
    posting::PostingJob job;
    job.target = StartPosting();
    lMainDataSet = job.target.mainDataSet;
    lDetailDataSet = job.target.detailDataSet;
    job.master = cdsMainDataSet;
    job.lines = cdsDocDetail;
    job.headerFields = &posting::AccountHeaderFields();
    job.lineFields = &posting::AccountLineFields();
    job.lineFilterFormat = QStringLiteral("DocKey='%1'");
    job.masterKeyField = QStringLiteral("DocKey");
    // Customer and supplier documents always carry their company's own details.
    job.choices = {lDocTable, cbPHDocNo->isChecked(), false, edHDRDesc->text()};
    int position = 0;
    posting::PostMarkedDocuments(job, position);

    // The grid shows the documents by key: its first row is the lowest key.
    if (gvMain->rowCount() > 0)
        gvMain->setFocusedRowIndex(0);
    FinishPosting();
}
