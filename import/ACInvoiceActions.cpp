// Get File, Change and Verify of the customer and supplier document window.
#include "import/DocumentActions.h"
#include "import/fmACInvoiceUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QPushButton>

namespace {

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// Copies every field of the packet's current row to the field of the same name; a field the
// table lacks, or a value it cannot take, is passed over and stays empty.
void copyGuarded(const plat::ClientDataSet &from, plat::ClientDataSet &to)
{
    for (int i = 0; i < from.FieldCount(); ++i) {
        const plat::Field *source = from.Fields(i);
        if (source->DataType() == plat::FieldType::DataSet)
            continue;
        plat::Field *target = to.FindField(source->FieldName());
        // A calculated field takes no value outside its calculation.
        if (!target || target->Def().calculated)
            continue;
        try {
            target->SetValue(source->Value());
        } catch (const plat::Exception &) {
            // Passed over on purpose: the field keeps no value and the copy goes on.
            target->Clear();
        }
    }
}

} // namespace

void TfmACInvoice::DoGetFile(const QString &lFileName)
{
    ClearDocuments();
    bool suspended = false;
    const auto closingSteps = [&] {
        cdsMainDataSet->First();
        btnVerify->setEnabled(cdsMainDataSet->RecordCount() > 0);
        btnPost->setEnabled(false);
        if (suspended) {
            cdsMainDataSet->EnableControls();
            cdsDocDetail->EnableControls();
        }
        if (gvMain->rowCount() > 0)
            gvMain->setFocusedRowIndex(0);
        SetCaption(lCaption + GetElapsedTimeText(ActionStart));
    };
    try {
        fmMain->UnZipFile(lFileName);
        cdsMainDataSet->DisableControls();
        cdsDocDetail->DisableControls();
        suspended = true;
        LoadXMLDocuments();
    } catch (...) {
        closingSteps();
        throw;
    }
    closingSteps();
}

void TfmACInvoice::LoadXMLDocuments()
{
    LoadDocumentPackets(cdsMainDataSet, cdsDocDetail, copyGuarded, copyGuarded);
}

void TfmACInvoice::DoChangeCodes()
{
    // Every document takes the box's value, also when the box holds none.
    ChangeDocumentCodes(cdsMainDataSet, cdsDocDetail, lTax,
                        [this](plat::Field &code) { code.SetValue(edCode->value()); });
    if (gvMain->rowCount() > 0)
        gvMain->setFocusedRowIndex(0);
    plat::userPrompts().information(this, QStringLiteral("Changes Done."));
}

void TfmACInvoice::DoVerify()
{
    cdsMainDataSet->DisableControls();
    cdsDocDetail->DisableControls();
    QStringList lSLM;
    QStringList lSLD;
    int DST = 0;
    i = 1;
    const auto check = [](QStringList &list, bool passed, const char *message) {
        if (!passed)
            list << QString::fromLatin1(message);
    };
    const auto cleanUp = [&] {
        FreeProgressForm();
        btnPost->setEnabled(true);
        cdsMainDataSet->EnableControls();
        cdsDocDetail->EnableControls();
        if (gvMain->rowCount() > 0)
            gvMain->setFocusedRowIndex(0);
    };
    try {
        cdsMainDataSet->First();
        while (!cdsMainDataSet->Eof()) {
            const auto field = [this](const char *n) {
                return cdsMainDataSet->FieldByName(name(n));
            };
            if (field("Checked")->AsString() != QStringLiteral("T")) {
                cdsMainDataSet->Next();
                ++i;
                continue;
            }
            const int recNo = cdsMainDataSet->RecNo();
            ShowProgressWindow(QStringLiteral("Verifying Database..."),
                               cdsMainDataSet->RecordCount(), i);
            // A click in the grid while the feedback window lets events through moves the
            // table; the document being examined is put back.
            if (cdsMainDataSet->RecNo() != recNo)
                cdsMainDataSet->SetRecNo(recNo);
            check(lSLM,
                  fmMain->VerifyRecord(lCompTable, QStringLiteral("Code"), QString(),
                                       field("Code")->Value()),
                  "Invalid Company Code");
            check(lSLM,
                  !fmMain->VerifyRecord(lDocTable, QStringLiteral("DocNo"), QString(),
                                        field("DocNo")->Value()),
                  "Document Already Existed");
            if (!field("Terms")->AsString().trimmed().isEmpty())
                check(lSLM,
                      fmMain->VerifyRecord(QStringLiteral("Terms"), QStringLiteral("Code"),
                                           QString(), field("Terms")->Value()),
                      "Invalid Terms Code");
            check(lSLM,
                  fmMain->VerifyRecord(QStringLiteral("Agent"), QStringLiteral("Code"), QString(),
                                       field("Agent")->Value()),
                  "Invalid Agent Code");
            check(lSLM,
                  fmMain->VerifyRecord(QStringLiteral("Area"), QStringLiteral("Code"), QString(),
                                       field("Area")->Value()),
                  "Invalid Area Code");
            check(lSLM,
                  fmMain->VerifyRecord(QStringLiteral("Project"), QStringLiteral("Code"), QString(),
                                       field("Project")->Value()),
                  "Invalid Project Code");

            cdsDocDetail->First();
            while (!cdsDocDetail->Eof()) {
                const auto line = [this](const char *n) {
                    return cdsDocDetail->FieldByName(name(n));
                };
                check(lSLD,
                      fmMain->VerifyRecord(QStringLiteral("Project"), QStringLiteral("Code"),
                                           QString(), line("Project")->Value()),
                      "Invalid Project Code");
                check(lSLD, fmMain->VerifyGLAcc(line("Account")->Value().toStringStrict()),
                      "Invalid Account Code");
                cdsDocDetail->Edit();
                if (HoldsMessage(lSLD)) {
                    line("Status")->SetAsString(MessageListText(lSLD));
                    ++DST;
                    lSLD.clear();
                } else {
                    line("Status")->SetAsString(QStringLiteral("Ok"));
                }
                cdsDocDetail->Next();
            }

            cdsMainDataSet->Edit();
            if (HoldsMessage(lSLM)) {
                field("Checked")->SetAsString(QStringLiteral("F"));
                field("Status")->SetAsString(MessageListText(lSLM));
                lSLM.clear();
            } else {
                if (DST > 0)
                    field("Checked")->SetAsString(QStringLiteral("F"));
                field("Status")->SetAsString(QStringLiteral("Ok"));
            }
            DST = 0;
            cdsMainDataSet->Next();
            ++i;
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}
