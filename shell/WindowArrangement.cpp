#include "shell/WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <algorithm>

namespace {

// Shown windows that are not minimised, in creation order.
QList<QMdiSubWindow *> tiledWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    return windows;
}

// The client area is shared out evenly; a window whose share is below its minimum keeps its
// minimum and the windows after it move on, so the area scrolls rather than the windows cover
// each other's controls. Where the windows need more than the area, the scroll bar that then
// appears is left room, so that no window reaches under it.
void tile(QMdiArea *area, bool sideBySide)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    if (windows.isEmpty())
        return;
    // The whole area, scroll bars shown now or not.
    const QSize client = area->contentsRect().size();
    const int n = int(windows.size());
    const int along = sideBySide ? client.width() : client.height();
    QList<int> extents;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const QSize minimum = windows.at(i)->minimumSize();
        const int share = along * (i + 1) / n - along * i / n;
        extents << std::max(share, sideBySide ? minimum.width() : minimum.height());
        total += extents.last();
    }
    int across = sideBySide ? client.height() : client.width();
    if (total > along) {
        across -= sideBySide ? area->horizontalScrollBar()->sizeHint().height()
                             : area->verticalScrollBar()->sizeHint().width();
    }
    int next = 0;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        const QSize minimum = w->minimumSize();
        if (sideBySide) {
            w->setGeometry(next, 0, extents.at(i), std::max(across, minimum.height()));
            next += w->width(); // a window may also be held to a maximum
        } else {
            w->setGeometry(0, next, std::max(across, minimum.width()), extents.at(i));
            next += w->height();
        }
    }
}

} // namespace

void TileVertically(QMdiArea *area)
{
    tile(area, true);
}

void TileHorizontally(QMdiArea *area)
{
    tile(area, false);
}

void ArrangeIcons(QMdiArea *area)
{
    const QRect client = area->viewport()->rect();
    int left = 0;
    int bottom = client.bottom() + 1;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (left > 0 && left + size.width() > client.width()) {
            left = 0;
            bottom -= size.height();
        }
        w->move(left, bottom - size.height());
        left += size.width();
    }
}

void MinimizeAll(QMdiArea *area)
{
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    for (int i = int(windows.size()) - 1; i >= 0; --i)
        windows.at(i)->showMinimized();
}
