/*
 * Draws a bitmap cursor at run time and manages the application's override cursor. The drawn
 * cursor is built once and shared, and that one object is what later comparisons rely on. The
 * setters and queries keep no state of their own: they read and change QApplication's override
 * cursor stack.
 */
#include "platform/widgets/Cursors.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace plat {
namespace {

QPixmap drawSqlWaitPixmap()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);

    // hourglass frame with sand in both bulbs
    const QPolygon glass({QPoint(2, 1), QPoint(15, 1), QPoint(15, 3), QPoint(10, 10),
                          QPoint(15, 17), QPoint(15, 19), QPoint(2, 19), QPoint(2, 17),
                          QPoint(7, 10), QPoint(2, 3)});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x90, 0x30));
    p.drawPolygon(QPolygon({QPoint(5, 4), QPoint(12, 4), QPoint(9, 8), QPoint(8, 8)}));
    p.drawPolygon(QPolygon({QPoint(8, 14), QPoint(9, 14), QPoint(13, 18), QPoint(4, 18)}));

    // "SQL" label under the glass
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRect(0, 21, 26, 10));
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 21, 26, 10), Qt::AlignCenter, QStringLiteral("SQL"));
    p.end();
    return pixmap;
}

} // namespace

const QCursor &SqlWaitCursor()
{
    // Built on the first call, which needs a running GUI application because it paints a QPixmap.
    // The hot spot (8, 10) lies in the neck of the glass.
    static const QCursor cursor(drawSqlWaitPixmap(), 8, 10);
    return cursor;
}

bool IsSqlWaitCursor(const QCursor &cursor)
{
    const QCursor &sql = SqlWaitCursor();
    // The cache key identifies the pixmap's data, so a copy of the cursor matches, while a
    // look-alike drawn anew would not.
    return cursor.shape() == Qt::BitmapCursor &&
           cursor.pixmap().cacheKey() == sql.pixmap().cacheKey();
}

void SetScreenCursor(const QCursor &cursor)
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
}

void SetScreenCursorDefault()
{
    // Popping until the stack is empty also removes cursors that other code stacked through Qt
    // directly.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool IsScreenCursorDefault()
{
    return QApplication::overrideCursor() == nullptr;
}

QCursor ScreenCursor()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor ? *cursor : QCursor(Qt::ArrowCursor);
}

bool IsSqlWaitCursorShown()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor && IsSqlWaitCursor(*cursor);
}

} // namespace plat
