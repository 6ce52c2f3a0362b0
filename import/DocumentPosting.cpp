/*
 * Turns the marked rows of a window's master dataset, with their lines, into new documents on the
 * accounting server. The work is driven by tables: each field list names target, source, way of
 * sending and condition, which applies and valueOf interpret and FieldSender carries out for one
 * record after another. PostMarkedDocuments walks the master and, for each marked row, starts a
 * server document, sends and posts the header, sends the lines through sendLines, saves, and only
 * then clears the mark. Small guard objects restore the line dataset's filter and views even when
 * a server call throws.
 */
#include "import/DocumentPosting.h"

#include "platform/automation/BizApp.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "support/feedback/FeedbackWindows.h"

#include <cstdint>
#include <optional>

namespace posting {

namespace {

// Blanks and control characters at both ends do not count as text.
bool isBlank(const QString &text)
{
    // Tabs and line breaks have codes below the space, so a text of only these is blank, and so is
    // the empty text. A no-break space lies above it and counts as text.
    for (const QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

// Only the first character decides: "True" and "yes" give true; "1", an empty text and " T" with
// its leading space give false.
bool beginsTrue(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

// Looks the field up by name on each call, which suits the single-field functions Applies and
// ValueToSend; FieldSender keeps its fields instead.
QString textOf(const plat::ClientDataSet &source, const QString &fieldName)
{
    return source.FieldByName(fieldName)->AsString();
}

// TextValue and ZeroText are left out on purpose of their definition: they hold text too, but
// reach the server through SetValue.
bool setThroughAsString(Send send)
{
    return send == Send::Text || send == Send::HeaderDescription;
}

// Switches the line filter off however the lines end.
class LineFilter
{
public:
    // The expression is set before filtering is switched on, so no earlier expression is applied
    // in between. A filter that was active before is not remembered; the dataset ends unfiltered.
    LineFilter(plat::ClientDataSet &lines, const QString &filter) : m_lines(lines)
    {
        m_lines.SetFilter(filter);
        m_lines.SetFiltered(true);
    }
    ~LineFilter()
    {
        m_lines.SetFilter(QString());
        m_lines.SetFiltered(false);
    }
    // A copy would switch the filter off when it is destroyed, while the original is still relied
    // on.
    LineFilter(const LineFilter &) = delete;
    LineFilter &operator=(const LineFilter &) = delete;

private:
    plat::ClientDataSet &m_lines;
};

// Doubling the quotes keeps the key inside the quoted literal of the filter: A'1 becomes A''1,
// giving Dockey='A''1'. A bare quote would end the literal early.
QString quotedInner(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Keeps a dataset's views from following it while it is walked; they catch up once at the end.
class ViewsPaused
{
public:
    explicit ViewsPaused(plat::ClientDataSet &dataSet) : m_dataSet(dataSet)
    {
        m_dataSet.DisableControls();
    }
    ~ViewsPaused() { m_dataSet.EnableControls(); }
    // DisableControls and EnableControls must stay paired; a copy would add a second
    // EnableControls for the one DisableControls.
    ViewsPaused(const ViewsPaused &) = delete;
    ViewsPaused &operator=(const ViewsPaused &) = delete;

private:
    plat::ClientDataSet &m_dataSet;
};

// Expects the master on the document being sent and its header already posted, as
// PostMarkedDocuments arranges. The key is read as text and put into the filter, so key 12 gives
// Dockey='12'.
void sendLines(const PostingJob &job, FieldSender &sender)
{
    plat::ClientDataSet &lines = *job.lines;
    plat::IServerDataSet &detail = *job.target.detailDataSet;
    const QString key = job.master->FieldByName(job.masterKeyField)->AsString();
    // No events are processed while the lines are sent, so no view could show the filtered lines
    // or any line on the way; the line grid is told once, after the filter is off again.
    ViewsPaused paused(lines);
    // Declared after the pause because locals are destroyed in reverse order: the filter goes off
    // first, then the views resume. Swapped, the views would wake while the lines are still
    // filtered.
    LineFilter filter(lines, job.lineFilterFormat.arg(quotedInner(key)));
    // Each line is posted before the next Append. If no line matches the key, the loop does
    // nothing and the document keeps its header only.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        detail.Append();
        sender.send();
        detail.Post();
    }
}

// Whether the field is set, the field's text read through `text` only when its condition needs it.
template <typename Text>
bool applies(const PostedField &field, const PostingChoices &choices, Text text)
{
    switch (field.when) {
    case When::Always:
        return true;
    case When::OwnDocNo:
        return choices.ownDocNo;
    case When::OtherDocNo:
        return !choices.ownDocNo;
    case When::NoMainInfo:
        return !choices.useMainInfo;
    // With the box ticked the left side is already false, so the text is not read and the field is
    // not looked up.
    case When::NoMainInfoNotBlank:
        return !choices.useMainInfo && !isBlank(text());
    case When::NotBlank:
        return !isBlank(text());
    case When::Transferable: {
        // Notes and returns carry no transfer flag.
        static const QStringList without = {"SL_CN", "SL_DN", "PH_SC", "PH_SD"};
        // The comparison is exact, including case, so the document type must be spelled as in the
        // list to be left out.
        return !without.contains(choices.docTable);
    }
    case When::PaymentAmt: {
        // Credit notes carry no payment amount.
        static const QStringList without = {"AR_CN", "AP_SC"};
        return !without.contains(choices.docTable);
    }
    }
    // Each condition returns above; a value outside the enumeration leaves the field unset.
    return false;
}

// The value sent for the field; `source` gives the window's field, `text` its text.
template <typename Source, typename Text>
plat::Variant valueOf(const PostedField &field, const PostingChoices &choices, Source source,
                      Text text)
{
    // Source and text are passed as callables so that a window field is touched only by the cases
    // that need it. MinusOne and ZeroText call neither, which is why their table entries can do
    // without a source name.
    switch (field.send) {
    case Send::MinusOne:
        return plat::Variant(std::int8_t(-1));
    case Send::ZeroText:
        return plat::Variant(QStringLiteral("0"));
    case Send::HeaderDescription:
        // A header description of blanks does not replace anything: the document's own description
        // is sent. One with text is sent as typed, outer blanks included.
        if (!isBlank(choices.headerDescription))
            return plat::Variant(choices.headerDescription);
        return plat::Variant(text());
    case Send::Text:
    case Send::TextValue:
        return plat::Variant(text());
    case Send::Currency:
        return plat::Variant(source().AsCurrency());
    case Send::Boolean:
        return plat::Variant(beginsTrue(text()));
    case Send::AsIs:
        return source().Value();
    }
    return plat::Variant::null();
}

} // namespace

// The list order is the sending order. DOCNO and DOCNOEX have opposite conditions, so the document
// number goes to exactly one of them. DOCKEY is sent as -1, never as the window's own key, which
// serves only to find the lines.
const QList<PostedField> &StockHeaderFields()
{
    // Built once and kept for the whole run, as PostingJob stores a pointer to the list and
    // FieldSender a reference.
    static const QList<PostedField> fields = {
        {"DOCNO", "DOCNO", Send::Text, When::OwnDocNo},
        {"DOCNOEX", "DOCNO", Send::Text, When::OtherDocNo},
        {"DOCKEY", {}, Send::MinusOne},
        {"DOCDATE", "DOCDATE", Send::AsIs},
        {"POSTDATE", "POSTDATE", Send::AsIs},
        {"CODE", "CODE", Send::Text},
        {"COMPANYNAME", "COMPANYNAME", Send::Text, When::NoMainInfo},
        {"ADDRESS1", "ADDRESS1", Send::Text, When::NoMainInfo},
        {"ADDRESS2", "ADDRESS2", Send::Text, When::NoMainInfo},
        {"ADDRESS3", "ADDRESS3", Send::Text, When::NoMainInfo},
        {"ADDRESS4", "ADDRESS4", Send::Text, When::NoMainInfo},
        {"PHONE1", "PHONE1", Send::Text, When::NoMainInfo},
        {"FAX1", "FAX1", Send::Text, When::NoMainInfo},
        {"ATTENTION", "ATTENTION", Send::Text, When::NoMainInfo},
        {"AREA", "AREA", Send::Text, When::NoMainInfoNotBlank},
        {"AGENT", "AGENT", Send::Text, When::NoMainInfoNotBlank},
        {"TERMS", "TERMS", Send::Text, When::NoMainInfoNotBlank},
        {"PROJECT", "PROJECT", Send::Text, When::NotBlank},
        {"CURRENCYRATE", "CURRENCYRATE", Send::Currency},
        {"DESCRIPTION", "DESCRIPTION", Send::HeaderDescription},
        {"CANCELLED", "CANCELLED", Send::Boolean},
        {"DOCAMT", "DOCAMT", Send::Currency},
        {"VALIDITY", "VALIDITY", Send::Text},
        {"DELIVERYTERM", "DELIVERYTERM", Send::Text},
        {"CC", "CC", Send::Text},
        {"DOCREF1", "DOCREF1", Send::Text},
        {"DOCREF2", "DOCREF2", Send::Text},
        {"DOCREF3", "DOCREF3", Send::Text},
        {"DOCREF4", "DOCREF4", Send::Text},
        {"BRANCHNAME", "BRANCHNAME", Send::Text, When::NoMainInfo},
        {"DADDRESS1", "DADDRESS1", Send::Text, When::NoMainInfo},
        {"DADDRESS2", "DADDRESS2", Send::Text, When::NoMainInfo},
        {"DADDRESS3", "DADDRESS3", Send::Text, When::NoMainInfo},
        {"DADDRESS4", "DADDRESS4", Send::Text, When::NoMainInfo},
        {"DATTENTION", "DATTENTION", Send::Text, When::NoMainInfo},
        {"DPHONE1", "DPHONE1", Send::Text, When::NoMainInfo},
        {"DFAX1", "DFAX1", Send::Text, When::NoMainInfo},
        {"ATTACHMENTS", "ATTACHMENTS", Send::Text},
        {"NOTE", "NOTE", Send::Text},
        {"TRANSFERABLE", "TRANSFERABLE", Send::Boolean, When::Transferable},
    };
    return fields;
}

// UOM is the one text here set through Value and not AsString. TAXINCLUSIVE comes last, after the
// amounts, and is the only entry sent with the server dataset's controls disabled.
const QList<PostedField> &StockLineFields()
{
    static const QList<PostedField> fields = {
        {"DtlKey", {}, Send::MinusOne},
        {"DocKey", {}, Send::MinusOne},
        {"SEQ", "SEQ", Send::Currency},
        {"STYLEID", "STYLEID", Send::Text},
        {"NUMBER", "NUMBER", Send::Text},
        {"ITEMCODE", "ITEMCODE", Send::Text},
        {"LOCATION", "LOCATION", Send::Text, When::NotBlank},
        {"PROJECT", "PROJECT", Send::Text, When::NotBlank},
        {"DESCRIPTION", "DESCRIPTION", Send::Text},
        {"DESCRIPTION2", "DESCRIPTION2", Send::Text},
        {"DESCRIPTION3", "DESCRIPTION3", Send::Text},
        {"QTY", "QTY", Send::Currency},
        {"UOM", "UOM", Send::TextValue},
        {"RATE", "RATE", Send::Currency},
        {"SQTY", "SQTY", Send::Currency},
        {"SUOMQTY", "SUOMQTY", Send::Currency},
        {"REMARK1", "REMARK1", Send::Text},
        {"REMARK2", "REMARK2", Send::Text},
        {"UNITPRICE", "UNITPRICE", Send::Currency},
        {"DISC", "DISC", Send::Text},
        {"TAX", "TAX", Send::Text},
        {"TAXRate", "TAXRATE", Send::Text},
        {"AMOUNT", "AMOUNT", Send::Currency},
        {"TAXAMT", "TAXAMT", Send::Currency},
        {"TAXINCLUSIVE", "TAXINCLUSIVE", Send::Currency, When::Always, true},
    };
    return fields;
}

// No entry depends on useMainInfo, so that choice has no effect on account documents; Terms, Area,
// Agent and Project are skipped only when blank. Target spellings such as DocKey go to the
// server's FindField as they stand, so their case should not be tidied.
const QList<PostedField> &AccountHeaderFields()
{
    static const QList<PostedField> fields = {
        {"Code", "Code", Send::Text},
        {"DocKey", {}, Send::MinusOne},
        {"DOCNO", "DOCNO", Send::Text, When::OwnDocNo},
        {"DOCNOEX", "DOCNO", Send::Text, When::OtherDocNo},
        {"DocDate", "DocDate", Send::AsIs},
        {"PostDate", "PostDate", Send::AsIs},
        {"Terms", "Terms", Send::Text, When::NotBlank},
        {"DESCRIPTION", "DESCRIPTION", Send::HeaderDescription},
        {"Area", "Area", Send::Text, When::NotBlank},
        {"Agent", "Agent", Send::Text, When::NotBlank},
        {"Project", "Project", Send::Text, When::NotBlank},
        {"CurrencyRate", "CurrencyRate", Send::Currency},
        {"DocAmt", "DocAmt", Send::Currency},
        {"PaymentAmt", {}, Send::ZeroText, When::PaymentAmt},
        {"Cancelled", "Cancelled", Send::Boolean},
    };
    return fields;
}

// No SEQ is sent, unlike in StockLineFields; the lines reach the server in the order in which
// sendLines walks the dataset.
const QList<PostedField> &AccountLineFields()
{
    static const QList<PostedField> fields = {
        {"DtlKey", {}, Send::MinusOne},
        {"DocKey", {}, Send::MinusOne},
        {"Account", "Account", Send::Text},
        {"Description", "Description", Send::Text},
        {"Project", "Project", Send::Text, When::NotBlank},
        {"TAX", "Tax", Send::Text},
        {"TAXRate", "TaxRate", Send::Text},
        {"Amount", "Amount", Send::Currency},
        {"TAXAMT", "TaxAmt", Send::Currency},
        {"TAXINCLUSIVE", "TAXINCLUSIVE", Send::Currency, When::Always, true},
    };
    return fields;
}

// The text is fetched only for conditions that test it, so for the others the source field is not
// looked up.
bool Applies(const PostedField &field, const plat::ClientDataSet &source,
             const PostingChoices &choices)
{
    return applies(field, choices, [&] { return textOf(source, field.source); });
}

// Does not test the condition: a caller has to ask Applies first to know whether the value would
// be sent at all.
plat::Variant ValueToSend(const PostedField &field, const plat::ClientDataSet &source,
                          const PostingChoices &choices)
{
    // The explicit return type makes the lambda give a reference to the dataset's field; without
    // it the field would be returned by value.
    return valueOf(
        field, choices, [&]() -> const plat::Field & { return *source.FieldByName(field.source); },
        [&] { return textOf(source, field.source); });
}

// The sender lives for this one call, so its lookups are not reused; for many records keep a
// FieldSender.
void SendFields(plat::IServerDataSet &target, const QList<PostedField> &fields,
                const plat::ClientDataSet &source, const PostingChoices &choices)
{
    FieldSender(target, fields, source, choices).send();
}

// Both members stay null until the field is first sent. The source is borrowed from the window's
// dataset, while the server field is held through shared ownership.
struct FieldSender::Pair
{
    plat::Field *source = nullptr;
    std::shared_ptr<plat::IServerField> target;
};

// Besides the datasets, the field list and the choices are kept by reference and must outlive the
// sender, so no temporary may be passed for a sender that is kept. The pairs get their full number
// here and are matched to the fields by index.
FieldSender::FieldSender(plat::IServerDataSet &target, const QList<PostedField> &fields,
                         const plat::ClientDataSet &source, const PostingChoices &choices)
    : m_target(target), m_fields(fields), m_source(source), m_choices(choices),
      m_pairs(fields.size())
{
}

// Defined here and not in the header because destroying the vector needs the complete Pair type.
FieldSender::~FieldSender() = default;

// A failing field ends the loop with its exception; the fields before it are already set on the
// target's record.
void FieldSender::send()
{
    for (int i = 0; i < m_fields.size(); ++i)
        sendField(m_fields[i], m_pairs[i]);
}

// Order of work: test the condition, build the value, find the server field, set it. A skipped
// field therefore causes no server call, and a missing window field fails before the server is
// asked.
void FieldSender::sendField(const PostedField &field, Pair &pair)
{
    const auto source = [&]() -> const plat::Field & {
        // The kept field gives the value of the dataset's current record, so the pointer serves
        // later records without a new lookup.
        if (!pair.source)
            pair.source = m_source.FieldByName(field.source);
        return *pair.source;
    };
    // The text is read once, however often the condition and the value need it.
    std::optional<QString> text;
    const auto textOfSource = [&]() -> const QString & {
        // The optional tells "not read yet" from a text that is empty. It is local to the call, so
        // the next record's text is read afresh.
        if (!text)
            text = source().AsString();
        return *text;
    };
    if (!applies(field, m_choices, textOfSource))
        return;
    const auto set = [&] {
        const plat::Variant value = valueOf(field, m_choices, source, textOfSource);
        if (!pair.target)
            pair.target = m_target.FindField(field.target);
        if (setThroughAsString(field.send))
            pair.target->SetAsString(value.toText());
        else
            pair.target->SetValue(value);
    };
    if (!field.bracketControls) {
        set();
        return;
    }
    // Value and target lookup also run inside the bracket, so the catch must cover them as well:
    // without it a failure there would leave the server dataset's controls disabled.
    m_target.DisableControls();
    try {
        set();
    } catch (...) {
        m_target.EnableControls();
        throw;
    }
    m_target.EnableControls();
}

// Both datasets are taken from the same business object on which PostMarkedDocuments later calls
// New and Save, so what is sent to them belongs to that document.
PostingTarget FindPostingTarget(plat::IBizApp &server, const QString &docTable)
{
    PostingTarget target;
    target.bizObject = server.BizObjects()->Find(docTable);
    target.mainDataSet = target.bizObject->DataSets()->Find(QStringLiteral("MainDataSet"));
    target.detailDataSet = target.bizObject->DataSets()->Find(QStringLiteral("cdsDocDetail"));
    return target;
}

// The job keeps plain pointers to master and lines, so both must outlive it. The values are
// matched to the members of PostingJob by position; reordering either side needs the same change
// in the other.
PostingJob StockPostingJob(PostingTarget target, plat::ClientDataSet &master,
                           plat::ClientDataSet &lines, PostingChoices choices)
{
    return {std::move(target),
            &master,
            &lines,
            &StockHeaderFields(),
            &StockLineFields(),
            QStringLiteral("Dockey='%1'"),
            QStringLiteral("DOCKEY"),
            std::move(choices)};
}

// Differs from StockPostingJob in the two field lists and in the spelling of the key field.
PostingJob AccountPostingJob(PostingTarget target, plat::ClientDataSet &master,
                             plat::ClientDataSet &lines, PostingChoices choices)
{
    return {std::move(target),
            &master,
            &lines,
            &AccountHeaderFields(),
            &AccountLineFields(),
            QStringLiteral("DocKey='%1'"),
            QStringLiteral("DocKey"),
            std::move(choices)};
}

void PostMarkedDocuments(const PostingJob &job, int &r)
{
    plat::ClientDataSet &master = *job.master;
    // Both senders are made once, outside the loop, so that field lookups carry over from document
    // to document. Creating them looks nothing up yet.
    FieldSender header(*job.target.mainDataSet, *job.headerFields, master, job.choices);
    FieldSender lines(*job.target.detailDataSet, *job.lineFields, *job.lines, job.choices);
    try {
        plat::Field *checked = master.FieldByName(QStringLiteral("Checked"));
        // r and the dataset's record number both start at 1 and advance together at the end of the
        // loop. With marks T, F, T, rows 1 and 3 are posted, row 2 is only counted, and r ends at
        // 4.
        r = 1;
        master.First();
        while (!master.Eof()) {
            if (checked->AsString() == QLatin1String("T")) {
                master.SetRecNo(r);
                // The record count covers all rows, so the bar also moves past unmarked ones,
                // though it is redrawn only at marked rows.
                ShowProgressWindow(QStringLiteral("Updating Database..."), master.RecordCount(), r);
                // The progress window lets events run. The window holds back the user's clicks
                // and keys until Post ends, so no load can replace the documents; the row is set
                // again in case anything else moved the dataset meanwhile.
                if (r > master.RecordCount())
                    break;
                if (master.RecNo() != r)
                    master.SetRecNo(r);
                // The header is posted before the lines are appended, and Save comes after both,
                // so a failure in either leaves this document unsaved.
                job.target.bizObject->New();
                header.send();
                job.target.mainDataSet->Post();
                if (job.lines->RecordCount() > 0)
                    sendLines(job, lines);
                job.target.bizObject->Save();
                // In the books now: unmarked at once, so that neither a second Post nor a retry
                // after a later failure sends it again, and the marks show what was stored.
                master.Edit();
                // Edit and Post around this change store the mark in the window's dataset only;
                // the server document is already saved at this point.
                checked->SetAsString(QStringLiteral("F"));
                master.Post();
            }
            master.Next();
            ++r;
        }
        FreeProgressForm();
    } catch (...) {
        // The progress window goes first, so it is gone even if Close throws as well. r keeps the
        // number of the row at which the loop stopped, which the caller can read after the
        // exception.
        FreeProgressForm();
        job.target.bizObject->Close();
        throw;
    }
}

} // namespace posting
