#include "shell/WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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

void tile(QMdiArea *area, bool sideBySide)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    if (windows.isEmpty())
        return;
    const QRect client = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        if (sideBySide) {
            const int left = client.width() * i / n;
            const int right = client.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, client.height());
        } else {
            const int top = client.height() * i / n;
            const int bottom = client.height() * (i + 1) / n;
            w->setGeometry(0, top, client.width(), bottom - top);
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
