#pragma once

#include "platform/core/Variant.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class ClientDataSet;
class IBizApp;
class IBizObject;
class IServerDataSet;
} // namespace plat

// Posting of loaded documents as new documents of the accounting server: which fields of the
// window's datasets go to which server fields, read how, under which condition, and the loop
// over the marked documents. The document windows supply their datasets and choices and do the
// closing steps of their own.
namespace posting {

// How a window field's value is read and set on the server field.
enum class Send {
    Text,              // the field's text (Null: empty) through AsString
    TextValue,         // the field's text through Value, as a string
    Currency,          // four decimals, rounded (Null: 0), through Value
    Boolean,           // true for a text beginning with T, t, Y or y, through Value
    AsIs,              // the value unchanged (a date or Null) through Value
    MinusOne,          // the one-byte integer -1 through Value; no window field is read
    ZeroText,          // the text "0" through Value; no window field is read
    HeaderDescription, // the header description when it is not blank, else the field's text
};

// When a field is set; a field whose condition fails is not touched.
enum class When {
    Always,
    OwnDocNo,           // the document number check box is ticked
    OtherDocNo,         // it is not ticked
    NoMainInfo,         // "use my own company information" is not ticked
    NoMainInfoNotBlank, // ... and the text, trimmed, is not empty
    NotBlank,           // the text, trimmed, is not empty
    Transferable,       // the document type carries the transfer flag
    PaymentAmt,         // the document type carries a payment amount
};

struct PostedField
{
    QString target; // name given to the server's FindField, exactly as spelled
    QString source; // field of the window's dataset, found without regard to case
    Send send = Send::Text;
    When when = When::Always;
    // Set between DisableControls and EnableControls of the server dataset.
    bool bracketControls = false;
};

// What the window's controls say about the documents being posted.
struct PostingChoices
{
    QString docTable;          // the target document type, e.g. "PH_PI"
    bool ownDocNo = true;      // the number goes to DOCNO (else to DOCNOEX)
    bool useMainInfo = false;  // leave company details to the server's own record
    QString headerDescription; // replaces every document's description unless blank
};

// The fields of the sales and purchase documents (stock lines).
const QList<PostedField> &StockHeaderFields();
const QList<PostedField> &StockLineFields();
// The fields of the customer and supplier invoices and notes (account lines).
const QList<PostedField> &AccountHeaderFields();
const QList<PostedField> &AccountLineFields();

// Whether the field is to be set for the current record of `source`.
bool Applies(const PostedField &field, const plat::ClientDataSet &source,
             const PostingChoices &choices);
// The value sent for the field from the current record of `source`.
plat::Variant ValueToSend(const PostedField &field, const plat::ClientDataSet &source,
                          const PostingChoices &choices);
// Sets the fields, in order, on the server dataset's current record.
void SendFields(plat::IServerDataSet &target, const QList<PostedField> &fields,
                const plat::ClientDataSet &source, const PostingChoices &choices);

// SendFields for one record after another of the same datasets: each window field and server
// field is looked up by name the first time it is sent and kept for the next records. A field
// whose condition never holds is never looked up, so a field missing on either side fails where
// it would be sent, as with SendFields. The datasets must outlive the sender and keep their
// fields: the window holds back the user's input while it posts.
class FieldSender
{
public:
    FieldSender(plat::IServerDataSet &target, const QList<PostedField> &fields,
                const plat::ClientDataSet &source, const PostingChoices &choices);
    ~FieldSender();
    FieldSender(const FieldSender &) = delete;
    FieldSender &operator=(const FieldSender &) = delete;

    // Sets the fields from the source's current record on the target's current record.
    void send();

private:
    struct Pair;
    void sendField(const PostedField &field, Pair &pair);

    plat::IServerDataSet &m_target;
    const QList<PostedField> &m_fields;
    const plat::ClientDataSet &m_source;
    const PostingChoices &m_choices;
    std::vector<Pair> m_pairs; // one per field, in the same order
};

// The business object of the document type with its header and line datasets.
struct PostingTarget
{
    std::shared_ptr<plat::IBizObject> bizObject;
    std::shared_ptr<plat::IServerDataSet> mainDataSet;   // "MainDataSet"
    std::shared_ptr<plat::IServerDataSet> detailDataSet; // "cdsDocDetail"
};
// Fetched once per Post, before any document; server failures pass on.
PostingTarget FindPostingTarget(plat::IBizApp &server, const QString &docTable);

// Everything the loop over the documents works on.
struct PostingJob
{
    PostingTarget target;
    plat::ClientDataSet *master = nullptr; // the documents, with a "Checked" field
    plat::ClientDataSet *lines = nullptr;  // the master's nested lines
    const QList<PostedField> *headerFields = nullptr;
    const QList<PostedField> *lineFields = nullptr;
    QString lineFilterFormat; // e.g. "Dockey='%1'", filled with the document's key
    QString masterKeyField;   // the master's key field, e.g. "DOCKEY"
    PostingChoices choices;
};

// The jobs of the two kinds of document window: stock lines (sales and purchase documents) and
// account lines (customer and supplier documents).
PostingJob StockPostingJob(PostingTarget target, plat::ClientDataSet &master,
                           plat::ClientDataSet &lines, PostingChoices choices);
PostingJob AccountPostingJob(PostingTarget target, plat::ClientDataSet &master,
                             plat::ClientDataSet &lines, PostingChoices choices);

// Creates one server document for every master row whose Checked is "T", in the master's order,
// each saved before the next row is read and then unmarked ("F"); r counts every row, marked or
// not (1-based), and is the progress position. The progress window is freed at the end. On any
// failure the line filter is switched off, the progress window freed, the document being built
// closed unsaved, and the failure passed on; documents saved before stay saved and unmarked.
void PostMarkedDocuments(const PostingJob &job, int &r);

} // namespace posting
