#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace plat {
class ClientDataSet;
class Field;
class GridView;
} // namespace plat

// Pieces the two document windows share.

// Colours of the customer-side and supplier-side windows.
inline QColor CustomerSideColor()
{
    return QColor(217, 234, 247);
}
inline QColor SupplierSideColor()
{
    return QColor(242, 236, 215);
}
// Gives a panel, splitter or edit box the side's colour.
void PaintBackground(QWidget *widget, const QColor &color);
void PaintSplitter(QWidget *splitter, const QColor &color);
void PaintEditBox(QWidget *edit, const QColor &color);

// Asks for the import archive to load; empty when the user cancels.
QString AskImportArchive(QWidget *parent);

// Switches every filter off (the master's and the grids' column filters), then deletes every
// line of every document and every document through the grids, without a question.
void ClearDocumentGrids(plat::GridView *gvMain, plat::GridView *gvDtl, plat::ClientDataSet *master);

// The lines of a file list, one name a line (CR LF, LF or CR); a last empty line is dropped.
QStringList SplitLines(const QString &text);

// The line table of a loaded packet's header; a packet without "sdsDocDetail" gives the closed
// dataset's error.
plat::ClientDataSet *PacketLines(plat::ClientDataSet &packet);

// Copies the current row of a packet table into the row being appended to a window's table.
using PacketRowCopy = std::function<void(plat::ClientDataSet &from, plat::ClientDataSet &to)>;
// Makes the copy of a document's lines at its first line (from the packet's line table to the
// window's): the fields are looked up once a document, not at every line. The copy it returns
// takes the current row of the one to the line being appended to the other.
using PacketLineCopy = std::function<void()>;
using PacketLineBinder =
    std::function<PacketLineCopy(plat::ClientDataSet &from, plat::ClientDataSet &to)>;

// Appends a document for every packet of the unpacked archive that has a DocKey field: marked
// "T", its header copied by `copyHeader`, then each of its lines by the copy `bindLines` makes
// (only when the packet's lines have a DtlKey field). A failure drops the document being loaded,
// with the lines it got, and ends the load with an error naming the file; the documents before
// it stay.
void LoadDocumentPackets(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                         const PacketRowCopy &copyHeader, const PacketLineBinder &bindLines);

// The walk of Change: every document from the first is edited and given its company code by
// `setCode` (handed its "Code" field); every line with a tax code has it mapped through
// fmMain->GetTaxCode in the tax-map column `taxColumn`. On a failure what was changed stays,
// the current document's code included, and the failure goes on to the caller.
void ChangeDocumentCodes(plat::ClientDataSet *master, plat::ClientDataSet *lines,
                         const QString &taxColumn,
                         const std::function<void(plat::Field &code)> &setCode);

// Drops an edit or insert left pending in the datasets by a failed load.
void CancelPendingEdits(plat::ClientDataSet *master, plat::ClientDataSet *lines);

// Message lists of Verify: a list holds a message when its text, trimmed, is not empty; its
// text is every message followed by CR LF.
QString MessageListText(const QStringList &messages);
bool HoldsMessage(const QStringList &messages);
