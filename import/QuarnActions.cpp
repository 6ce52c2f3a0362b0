// Get File, Change and Verify of the sales and purchase document window.
#include "import/DocumentActions.h"
#include "import/DocumentVerification.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/Verification.h"
#include "shell/fmMainUnit.h"
#include "support/ExAppUtils.h"

#include <QCheckBox>
#include <QPushButton>
#include <iterator>
#include <vector>

namespace {

// Line fields read from a packet, in the order in which they are set: packet name, window
// name, and how the value is taken.
enum class Take { Value, Text, Amount };
// One row of the copy table. A line field that should reach the window needs a row here, since
// bindLine copies no others except the computed AmountWithTax.
struct LineField
{
    const char *packet;
    const char *window;
    Take take;
};
// The order is part of the behaviour: it decides which missing field is reported first and in
// which sequence the window's fields are set on every line.
constexpr LineField LineFields[] = {
    {"DtlKey", "DTLKEY", Take::Value},
    {"Dockey", "DOCKEY", Take::Value},
    {"Seq", "SEQ", Take::Value},
    {"StyleID", "STYLEID", Take::Value},
    {"Number", "NUMBER", Take::Text},
    {"ItemCode", "ITEMCODE", Take::Text},
    {"Location", "LOCATION", Take::Text},
    {"Project", "PROJECT", Take::Text},
    {"Description", "DESCRIPTION", Take::Text},
    {"Description2", "DESCRIPTION2", Take::Text},
    {"Description3", "DESCRIPTION3", Take::Text},
    {"Qty", "QTY", Take::Value},
    {"UOM", "UOM", Take::Text},
    {"Rate", "RATE", Take::Value},
    {"SQty", "SQTY", Take::Value},
    {"SUOMQty", "SUOMQTY", Take::Value},
    {"UnitPrice", "UNITPRICE", Take::Amount},
    {"Disc", "DISC", Take::Text},
    {"Tax", "TAX", Take::Text},
    {"TaxRate", "TAXRATE", Take::Text},
    {"TaxInclusive", "TAXINCLUSIVE", Take::Value},
    {"TaxAmt", "TAXAMT", Take::Amount},
    {"Amount", "AMOUNT", Take::Amount},
    {"Remark1", "REMARK1", Take::Text},
    {"Remark2", "REMARK2", Take::Text},
};

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// The packet's line fields and the window's, looked up in the order in which they are set;
// the first missing one fails the document as it did at its first line.
PacketLineCopy bindLine(plat::ClientDataSet &packetLines, plat::ClientDataSet &cdsDtl)
{
    struct Pair
    {
        // The field pointers are resolved once and reused for each line, so both tables must keep
        // the same field objects for as long as the returned copy function is in use.
        const plat::Field *from;
        plat::Field *to;
        Take take;
    };
    std::vector<Pair> pairs;
    pairs.reserve(std::size(LineFields));
    for (const LineField &f : LineFields)
        pairs.push_back(
            {packetLines.FieldByName(name(f.packet)), cdsDtl.FieldByName(name(f.window)), f.take});
    // These lookups come after the table's, so a missing AmountWithTax is noticed only when every
    // listed field has been found.
    const plat::Field *amount = packetLines.FieldByName(QStringLiteral("Amount"));
    const plat::Field *taxAmt = packetLines.FieldByName(QStringLiteral("TaxAmt"));
    plat::Field *amountWithTax = cdsDtl.FieldByName(QStringLiteral("AmountWithTax"));
    // The pairs are moved into the function object and the pointers are captured by value, because
    // the locals of bindLine are gone when the function is called for a line.
    return [pairs = std::move(pairs), amount, taxAmt, amountWithTax] {
        for (const Pair &p : pairs) {
            // Value passes the field's variant on without conversion, Text goes through the string
            // form, and Amount goes through the currency type.
            switch (p.take) {
            case Take::Value:
                p.to->SetValue(p.from->Value());
                break;
            case Take::Text:
                p.to->SetAsString(p.from->AsString());
                break;
            case Take::Amount:
                p.to->SetValue(plat::Variant(p.from->AsCurrency()));
                break;
            }
        }
        // The total is computed from the packet's own fields, not read from the packet: an Amount
        // of 100.00 with a TaxAmt of 6.00 gives 106.00.
        amountWithTax->SetValue(plat::Variant(amount->AsCurrency() + taxAmt->AsCurrency()));
    };
}

// The header takes every field of the packet that the table has, as it is.
void copyHeader(plat::ClientDataSet &packet, plat::ClientDataSet &cdsMain)
{
    for (int i = 0; i < packet.FieldCount(); ++i) {
        const plat::Field *from = packet.Fields(i);
        // The nested lines are not a header value; they are copied field by field through
        // bindLine.
        if (from->DataType() == plat::FieldType::DataSet)
            continue;
        // A packet field unknown to the table is skipped silently, unlike a line field, which has
        // to exist on both sides.
        if (plat::Field *to = cdsMain.FindField(from->FieldName()))
            to->SetValue(from->Value());
    }
}

} // namespace

void TfmQuarn::DoGetFile(const QString &lFileName)
{
    // LoadArchive gets the loading step as a callback, so LoadXMLDocuments runs when LoadArchive
    // calls it and not before.
    LoadArchive(lFileName, cdsDtl, [this] { LoadXMLDocuments(); });
}

void TfmQuarn::LoadXMLDocuments()
{
    // The shared loader is given this window's two copy rules: copyHeader works on whole tables,
    // while bindLine returns a function that copies the current line.
    LoadDocumentPackets(cdsMain, cdsDtl, copyHeader, bindLine);
}

void TfmQuarn::DoChangeCodes()
{
    ChangeDocumentCodes(cdsMain, cdsDtl, lTax, [this](plat::Field &code) {
        // A blank box leaves the document's code as it is.
        const QString text = edCode->value().toText();
        // Trimming serves only the test for blank; a code that is not blank is set exactly as the
        // box holds it.
        if (!text.trimmed().isEmpty())
            code.SetAsString(text);
    });
    // The table goes back to its first document before the message opens, so that is the current
    // one while the user reads it.
    cdsMain->First();
    plat::userPrompts().information(this, QStringLiteral("Changes Done."));
}

void TfmQuarn::DoVerify()
{
    const auto field = [this](const char *n) {
        return cdsMain->FieldByName(name(n));
    };
    const auto line = [this](const char *n) {
        return cdsDtl->FieldByName(name(n));
    };
    // Looked up once: the tables keep their fields for the whole run.
    plat::Field *const docNo = field("DocNo");
    plat::Field *const code = field("Code");
    plat::Field *const currencyCode = field("CurrencyCode");
    plat::Field *const terms = field("Terms");
    plat::Field *const agent = field("Agent");
    plat::Field *const area = field("Area");
    plat::Field *const project = field("Project");
    plat::Field *const lineProject = line("Project");
    plat::Field *const location = line("Location");
    plat::Field *const itemCode = line("ItemCode");
    DocumentChecks checks;
    // The callbacks capture this function's locals by reference and read the fields when called,
    // so they see the row that is current at that moment. They must not be kept beyond this call
    // of DoVerify.
    checks.showFeedback = [&](int) {
        ShowWaitMessage(QStringLiteral("Verifying Document..."),
                        QStringLiteral("==> ") + docNo->AsString());
    };
    checks.freeFeedback = [] {
        FreeWaitMessageForm();
    };
    checks.checkHeader = [&](QStringList &lSLM) {
        CheckCode(lSLM, lCompTable, code, "Invalid Company Code");
        // Without a company or a currency there is no currency to match: the check fails and
        // the others still run.
        if (HasText(code) && HasText(currencyCode)) {
            // Both values go into a single arg call, so a company code that happens to contain %2
            // is not taken for the second placeholder. The condition asks for one record holding
            // both the code and the currency, so a valid company with a different currency does
            // not match.
            const QString currencyCondition =
                QStringLiteral("Code=%1 and CurrencyCode=%2")
                    .arg(QuotedSql(code->AsString()), QuotedSql(currencyCode->AsString()));
            CheckThat(lSLM,
                      fmMain->VerifyRecord(lCompTable, QStringLiteral("Code"), currencyCondition,
                                           code->Value()),
                      "Invalid Currency Code");
        } else {
            CheckThat(lSLM, false, "Invalid Currency Code");
        }
        // With cbPHDocNo ticked no company field is passed and the check has only the document
        // number to go by; unticked, it also gets the company code.
        CheckDocNoFree(lSLM, lDocTable, docNo, cbPHDocNo->isChecked() ? nullptr : code);
        CheckCode(lSLM, QStringLiteral("Terms"), terms, "Invalid Terms Code");
        CheckCode(lSLM, QStringLiteral("Agent"), agent, "Invalid Agent Code");
        CheckCode(lSLM, QStringLiteral("Area"), area, "Invalid Area Code");
        CheckCode(lSLM, QStringLiteral("Project"), project, "Invalid Project Code");
    };
    checks.checkLine = [&](QStringList &lSLD) {
        CheckCode(lSLD, QStringLiteral("Project"), lineProject, "Invalid Project Code");
        CheckCode(lSLD, QStringLiteral("ST_Location"), location, "Invalid Location Code");
        // A line without an item code is accepted: empty or only spaces skips the lookup. Project
        // and location go to CheckCode whatever they hold.
        if (!itemCode->AsString().trimmed().isEmpty())
            CheckCode(lSLD, QStringLiteral("ST_Item"), itemCode, "Invalid Item Code");
    };
    checks.showFirstDocument = [this] {
        cdsMain->First();
    };
    // VerifyDocuments takes a position variable; this window does not read it afterwards, so a
    // local is enough.
    int position = 0;
    VerifyDocuments(cdsMain, cdsDtl, btnPost, checks, position);
}
