// Get File, Change and Verify of the customer and supplier document window.
#include "import/DocumentActions.h"
#include "import/DocumentVerification.h"
#include "import/fmACInvoiceUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QCheckBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// The fields of the packet's table and the fields of the same name in the window's table; a
// field the table lacks is passed over.
std::vector<std::pair<const plat::Field *, plat::Field *>>
sameNamedFields(const plat::ClientDataSet &from, const plat::ClientDataSet &to)
{
    std::vector<std::pair<const plat::Field *, plat::Field *>> pairs;
    for (int i = 0; i < from.FieldCount(); ++i) {
        const plat::Field *source = from.Fields(i);
        if (source->DataType() == plat::FieldType::DataSet)
            continue;
        plat::Field *target = to.FindField(source->FieldName());
        // A calculated field takes no value outside its calculation.
        if (target && !target->Def().calculated)
            pairs.emplace_back(source, target);
    }
    return pairs;
}

// Copies the current row's values field by field; a value a field cannot take is passed over
// and the field stays empty.
void copyValues(const std::vector<std::pair<const plat::Field *, plat::Field *>> &pairs)
{
    for (const auto &[source, target] : pairs) {
        try {
            target->SetValue(source->Value());
        } catch (const plat::Exception &) {
            // Passed over on purpose: the field keeps no value and the copy goes on.
            target->Clear();
        }
    }
}

void copyGuarded(const plat::ClientDataSet &from, plat::ClientDataSet &to)
{
    copyValues(sameNamedFields(from, to));
}

PacketLineCopy bindGuarded(plat::ClientDataSet &from, plat::ClientDataSet &to)
{
    return [pairs = sameNamedFields(from, to)] {
        copyValues(pairs);
    };
}

} // namespace

void TfmACInvoice::DoGetFile(const QString &lFileName)
{
    LoadArchive(
        lFileName, cdsDocDetail, [this] { LoadXMLDocuments(); },
        [this] {
            if (gvMain->rowCount() > 0)
                gvMain->setFocusedRowIndex(0);
            SetCaption(lCaption + GetElapsedTimeText(ActionStart));
        });
}

void TfmACInvoice::LoadXMLDocuments()
{
    LoadDocumentPackets(cdsMainDataSet, cdsDocDetail, copyGuarded, bindGuarded);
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
    const auto field = [this](const char *n) {
        return cdsMainDataSet->FieldByName(name(n));
    };
    const auto line = [this](const char *n) {
        return cdsDocDetail->FieldByName(name(n));
    };
    // Looked up once: the tables keep their fields for the whole run.
    plat::Field *const code = field("Code");
    plat::Field *const docNo = field("DocNo");
    plat::Field *const terms = field("Terms");
    plat::Field *const agent = field("Agent");
    plat::Field *const area = field("Area");
    plat::Field *const project = field("Project");
    plat::Field *const lineProject = line("Project");
    plat::Field *const account = line("Account");
    DocumentChecks checks;
    checks.showFeedback = [this](int position) {
        ShowProgressWindow(QStringLiteral("Verifying Database..."), cdsMainDataSet->RecordCount(),
                           position);
    };
    checks.freeFeedback = [] {
        FreeProgressForm();
    };
    checks.checkHeader = [&](QStringList &lSLM) {
        CheckCode(lSLM, lCompTable, code, "Invalid Company Code");
        CheckDocNoFree(lSLM, lDocTable, docNo, cbPHDocNo->isChecked() ? nullptr : code);
        if (!terms->AsString().trimmed().isEmpty())
            CheckCode(lSLM, QStringLiteral("Terms"), terms, "Invalid Terms Code");
        CheckCode(lSLM, QStringLiteral("Agent"), agent, "Invalid Agent Code");
        CheckCode(lSLM, QStringLiteral("Area"), area, "Invalid Area Code");
        CheckCode(lSLM, QStringLiteral("Project"), project, "Invalid Project Code");
    };
    checks.checkLine = [&](QStringList &lSLD) {
        CheckCode(lSLD, QStringLiteral("Project"), lineProject, "Invalid Project Code");
        // A line without an account fails its check; the others still run.
        CheckThat(lSLD, HasText(account) && fmMain->VerifyGLAcc(account->AsString()),
                  "Invalid Account Code");
    };
    checks.showFirstDocument = [this] {
        if (gvMain->rowCount() > 0)
            gvMain->setFocusedRowIndex(0);
    };
    // The run counts the documents in the window's field i.
    VerifyDocuments(cdsMainDataSet, cdsDocDetail, btnPost, checks, i);
}
