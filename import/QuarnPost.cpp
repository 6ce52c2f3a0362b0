#include "import/DocumentPosting.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "support/ElapsedTime.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

void TfmQuarn::DoPost()
{
    posting::PostingJob job;
    job.target = StartPosting();
    job.master = cdsMain;
    job.lines = cdsDtl;
    job.headerFields = &posting::StockHeaderFields();
    job.lineFields = &posting::StockLineFields();
    job.lineFilterFormat = QStringLiteral("Dockey='%1'");
    job.masterKeyField = QStringLiteral("DOCKEY");
    job.choices = {lDocTable, cbPHDocNo->isChecked(), cbUseMainInfo->isChecked(),
                   edHDRDesc->text()};
    int r = 0;
    posting::PostMarkedDocuments(job, r);

    SetCaption(lCaption + GetElapsedTimeText(ActionStart));
    cdsMain->First();
    FinishPosting();
}
