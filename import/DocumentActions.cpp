/*
 * Does the work that the document windows share: colouring, emptying their grids, loading packets
 * and changing codes. A load takes its file list from fmMain, reads each file into a packet table
 * of its own, and moves the rows through copy functions supplied by the caller. The functions work
 * on the datasets' current rows, so lines are reached by placing the master on their document
 * first. A failed load removes the unfinished document, while a failed code change keeps what it
 * had done; both let an exception reach the caller.
 */
#include "import/DocumentActions.h"

#include "import/PacketReadAhead.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/fmMainUnit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QWidget>

void PaintBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget does not paint its palette's window colour by itself; without this the new
    // colour would not show.
    widget->setAutoFillBackground(true);
}

void PaintSplitter(QWidget *splitter, const QColor &color)
{
    // The colour goes in as hex text, so the supplier side's 242, 236, 215 becomes #f2ecd7. The
    // call replaces a style sheet set on this widget earlier.
    splitter->setStyleSheet(
        QStringLiteral("QSplitter::handle { background-color: %1; }").arg(color.name()));
}

void PaintEditBox(QWidget *edit, const QColor &color)
{
    for (QLineEdit *line : edit->findChildren<QLineEdit *>()) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Base, color);
        line->setPalette(palette);
    }
    // findChildren looks at descendants and not at the widget itself, so an edit that is a plain
    // QLineEdit is coloured here.
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Base, color);
        line->setPalette(palette);
    }
}

QString AskImportArchive(QWidget *parent)
{
    return plat::userPrompts().openFileName(parent, QString(),
                                            QStringLiteral("Zip files (*.zip)|*.ZIP"),
                                            QStringLiteral("zip"), QString());
}

void ClearDocumentGrids(plat::GridView *gvMain, plat::GridView *gvDtl, plat::ClientDataSet *master)
{
    // Rows hidden by a filter cannot be selected, and would outlive the clearing to be shown
    // (and posted) with the next archive's documents: every filter goes first.
    for (plat::GridView *view : {gvMain, gvDtl}) {
        for (int c = 0; c < view->columns().size(); ++c)
            view->clearColumnFilter(c);
    }
    master->SetFilter(QString());
    master->SetFiltered(false);
    master->First();
    while (!master->Eof()) {
        // Selecting all lines needs multiple selection, so it is switched on for this document and
        // the grid's own setting is put back after the deletion. Deleting lines leaves the master
        // row in place, hence the explicit Next.
        plat::GridViewOptions options = gvDtl->options();
        const bool multiSelect = options.multiSelect;
        options.multiSelect = true;
        gvDtl->setOptions(options);
        gvDtl->selectAllRows();
        gvDtl->tableView()->setFocus(); // the document window's own grid, not the main window
        gvDtl->deleteSelectedRows();
        options.multiSelect = multiSelect;
        gvDtl->setOptions(options);
        master->Next();
    }
    // The documents go last, because the loop above needs each of them as the current row to reach
    // its lines.
    gvMain->selectAllRows();
    gvMain->tableView()->setFocus();
    gvMain->deleteSelectedRows();
    master->SetFilter(QString());
    master->SetFiltered(false);
}

QStringList SplitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    // CR LF stands first so that it counts as one break and not two. "a\r\nb\r\n" splits into "a",
    // "b" and an empty end, which is dropped; "a\n\n" keeps one empty line after "a".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

plat::ClientDataSet *PacketLines(plat::ClientDataSet &packet)
{
    plat::Field *nested = packet.FindField(QStringLiteral("sdsDocDetail"));
    plat::ClientDataSet *lines = nested ? nested->NestedDataSet() : nullptr;
    // A field that is present but holds no nested table ends in the same error as a missing field.
    if (!lines)
        throw plat::DatasetError(
            QStringLiteral("Cannot perform this operation on a closed dataset"));
    return lines;
}

void CancelPendingEdits(plat::ClientDataSet *master, plat::ClientDataSet *lines)
{
    // The line's edit is dropped while its document is still the current row, and the master's own
    // edit after it.
    if (lines->Active() && lines->State() != plat::DataSetState::Browse)
        lines->Cancel();
    if (master->Active() && master->State() != plat::DataSetState::Browse)
        master->Cancel();
}

namespace {

// One document from its packet: header, then lines. `stored` tells when the header row is in.
void loadDocument(plat::ClientDataSet &packet, plat::ClientDataSet *master,
                  plat::ClientDataSet *lines, const PacketRowCopy &copyHeader,
                  const PacketLineBinder &bindLines, bool &stored)
{
    master->Append();
    master->FieldByName(QStringLiteral("Checked"))->SetAsString(QStringLiteral("T"));
    copyHeader(packet, *master);
    master->Post();
    // Set after Post has returned: a failure up to there leaves a pending insert that a cancel
    // removes, while a later one leaves a stored row that must be deleted.
    stored = true;

    plat::ClientDataSet *packetLines = PacketLines(packet);
    packetLines->First();
    const bool hasDtlKey = packetLines->FindField(QStringLiteral("DtlKey")) != nullptr;
    PacketLineCopy copyLine;
    while (!packetLines->Eof()) {
        if (hasDtlKey) {
            // Lines without a DtlKey field are walked but not copied. The copy is bound after the
            // first Append and reused for the rest of the document, so a document without lines
            // binds nothing.
            lines->Append();
            if (!copyLine)
                copyLine = bindLines(*packetLines, *lines);
            copyLine();
            lines->Post();
        }
        packetLines->Next();
    }
}

// A document whose load failed goes with the lines it got so far: left in the window, marked and
// without its lines, it could be verified and posted incomplete.
void dropDocument(plat::ClientDataSet *master, plat::ClientDataSet *lines, bool stored)
{
    CancelPendingEdits(master, lines);
    // An unstored document is gone after the cancel, and a Delete would then hit a document loaded
    // earlier. For a stored one the lines are removed until none is left, before the header they
    // belong to.
    if (stored) {
        while (!lines->IsEmpty()) {
            lines->First();
            lines->Delete();
        }
        master->Delete();
    }
}

} // namespace

void LoadDocumentPackets(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                         const PacketRowCopy &copyHeader, const PacketLineBinder &bindLines)
{
    QStringList paths = SplitLines(fmMain->GetXMLList(QString()));
    for (QString &fileName : paths)
        fileName.prepend(fmMain->sOthersPath + QLatin1Char('/'));
    PacketReadAhead files(std::move(paths));
    while (std::optional<plat::PacketFile> file = files.Next()) {
        // Kept aside because the file is moved into the packet below, and the error message still
        // needs its name.
        const QString path = file->FileName();
        plat::ClientDataSet packet;
        packet.LoadFromFile(std::move(*file)); // its errors name the file
        if (!packet.FindField(QStringLiteral("DocKey")))
            continue;
        bool stored = false;
        try {
            loadDocument(packet, master, lines, copyHeader, bindLines, stored);
        } catch (const plat::Exception &error) {
            dropDocument(master, lines, stored);
            throw plat::DatasetError(QStringLiteral("Cannot load the document in file \"%1\". %2")
                                         .arg(path, error.Message()));
        } catch (...) {
            // Failures of other types drop the document too, but go on unchanged, without the file
            // name.
            dropDocument(master, lines, stored);
            throw;
        }
    }
}

void ChangeDocumentCodes(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                         const QString &taxColumn,
                         const std::function<void(plat::Field &code)> &setCode)
{
    master->First();
    try {
        // Each field is found once, not for every one of thousands of documents and lines.
        plat::Field *code = nullptr;
        plat::Field *lineTax = nullptr;
        while (!master->Eof()) {
            // The document stays in edit while its lines are walked. There is no Post before the
            // master's Next, so storing the code rests on Next posting the pending edit.
            master->Edit();
            if (!code)
                code = master->FieldByName(QStringLiteral("Code"));
            setCode(*code);
            lines->First();
            while (!lines->Eof()) {
                if (!lineTax)
                    lineTax = lines->FieldByName(QStringLiteral("Tax"));
                const QString tax = lineTax->AsString();
                // Trimming serves the test alone: a tax of blanks is left as it is, and a filled
                // one goes to GetTaxCode with its spaces.
                if (!tax.trimmed().isEmpty()) {
                    lines->Edit();
                    lineTax->SetAsString(fmMain->GetTaxCode(tax, taxColumn));
                    lines->Post();
                }
                lines->Next();
            }
            master->Next();
        }
    } catch (...) {
        // What was changed before the failure stays, the current document's code included.
        if (lines->Active() && lines->State() != plat::DataSetState::Browse)
            lines->Cancel();
        // Posted, not cancelled, so the code just set survives; the line's half-made change was
        // cancelled first.
        if (master->Active() && master->State() != plat::DataSetState::Browse)
            master->Post();
        throw;
    }
}

bool HoldsMessage(const QStringList &messages)
{
    // A list of blank messages yields just spaces and line breaks, which trim to nothing, so it
    // counts as holding no message.
    return !MessageListText(messages).trimmed().isEmpty();
}

QString MessageListText(const QStringList &messages)
{
    QString text;
    for (const QString &m : messages)
        text += m + QStringLiteral("\r\n");
    return text;
}
