#include "shell/WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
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
// each other's controls.
void tile(QMdiArea *area, bool sideBySide)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    if (windows.isEmpty())
        return;
    const QRect client = area->viewport()->rect();
    const int n = int(windows.size());
    int next = 0;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        const QSize minimum = w->minimumSize();
        if (sideBySide) {
            const int share = client.width() * (i + 1) / n - client.width() * i / n;
            const int width = std::max(share, minimum.width());
            w->setGeometry(next, 0, width, std::max(client.height(), minimum.height()));
            next += w->width(); // a window may also be held to a maximum
        } else {
            const int share = client.height() * (i + 1) / n - client.height() * i / n;
            const int height = std::max(share, minimum.height());
            w->setGeometry(0, next, std::max(client.width(), minimum.width()), height);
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
