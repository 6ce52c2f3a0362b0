/*
 * Gathers the two tables and the window's posting options into one job and runs it. The caption
 * then shows the elapsed time, and the first document is current again before FinishPosting()
 * runs.
 */
#include "import/DocumentPosting.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "support/ElapsedTime.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

void TfmQuarn::DoPost()
{
    const posting::PostingJob job = posting::StockPostingJob(
        StartPosting(), *cdsMain, *cdsDtl,
        {lDocTable, cbPHDocNo->isChecked(), cbUseMainInfo->isChecked(), edHDRDesc->text()});
    int r = 0;
    posting::PostMarkedDocuments(job, r);

    SetCaption(lCaption + GetElapsedTimeText(ActionStart));
    cdsMain->First();
    FinishPosting();
}
