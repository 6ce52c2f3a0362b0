#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace plat {
class ClientDataSet;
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

// Runs an action of a document window through fmMain->ShowWait: stores it in `prc` (the
// window's latest action), restarts `started` and holds `running` true meanwhile. A second action
// of the window while one runs (started from the feedback window's event processing) would run
// inside the first and disturb its walk over the rows: it is ignored.
void RunDocumentAction(std::function<void()> action, std::function<void()> &prc,
                       QElapsedTimer &started, bool &running);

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

// Drops an edit or insert left pending in the datasets by a failed load.
void CancelPendingEdits(plat::ClientDataSet *master, plat::ClientDataSet *lines);

// Message lists of Verify: a list holds a message when its text, trimmed, is not empty; its
// text is every message followed by CR LF.
QString MessageListText(const QStringList &messages);
bool HoldsMessage(const QStringList &messages);
