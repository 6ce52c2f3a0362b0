#include "import/DocumentPosting.h"
#include "import/fmQuarnUnit.h"
#include "platform/automation/AutomationError.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/UserPrompts.h"
#include "support/ElapsedTime.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

void TfmQuarn::DoPost()
{
    if (!ComServer)
        throw plat::AutomationError(
            QStringLiteral("The window has no automation server to post through"));
    // The server objects are fetched once, before any document.
    posting::PostingJob job;
    job.target = posting::FindPostingTarget(*ComServer, lDocTable);
    BizObject = job.target.bizObject;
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
    plat::userPrompts().information(this,
                                    QStringLiteral("Record(s) successfully posted to database"));
    const bool documents = cdsMain->RecordCount() > 0;
    btnPost->setEnabled(documents);
    btnVerify->setEnabled(documents);
}
