/*
 * Draws the menu pictures as shapes whenever an icon is asked for, instead of loading image files.
 * MenuIconFor wraps a PaintedIconEngine in a QIcon; the engine maps the target rectangle to a 16 x
 * 16 grid, and paint16 draws the chosen picture there with the small helpers for windows, title
 * bars and round signs. Coordinates in the drawing functions are therefore grid units, not pixels.
 */
#include "shell/MenuIcons.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Frame(40, 70, 120);
const QColor TitleBar(70, 130, 200);
const QColor Body(250, 250, 250);

// A small window: a frame with a coloured title bar.
void drawWindow(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Frame, 1));
    p.setBrush(Body);
    p.drawRect(r);
    // The title bar takes a quarter of the height but at least 2 units: a window 7 high would get
    // 1.75 and is raised to 2, one 15 high gets 3.75. The half-unit inset leaves the frame's left
    // and top lines in view.
    p.fillRect(
        QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, std::max(2.0, r.height() / 4)),
        TitleBar);
}

// A minimised window: a title bar only.
void drawIconised(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Frame, 1));
    p.setBrush(TitleBar);
    p.drawRect(r);
}

void drawRoundSign(QPainter &p, const QString &sign, const QColor &fill)
{
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font;
    font.setBold(true);
    // The font size is in grid units as well: on a 32 x 32 icon it comes out as 22 pixels.
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, sign);
}

// Paints on a 16 x 16 grid, scaled to the size asked for.
void paint16(QPainter &p, MenuIcon which)
{
    switch (which) {
    case MenuIcon::Exit: {
        // A door with an arrow leaving it.
        p.setPen(QPen(Frame, 1));
        p.setBrush(QColor(190, 140, 90));
        // Edges on half units let a pen one unit wide fill whole grid cells: the left edge at 2.5
        // covers 2 to 3.
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawPolyline(QPolygonF({QPointF(11.5, 5), QPointF(14.5, 8), QPointF(11.5, 11)}));
        break;
    }
    case MenuIcon::About:
        drawRoundSign(p, QStringLiteral("i"), QColor(40, 110, 200));
        break;
    case MenuIcon::UserGuide:
        drawRoundSign(p, QStringLiteral("?"), QColor(30, 150, 90));
        break;
    case MenuIcon::Arrange:
        drawIconised(p, QRectF(0.5, 11.5, 7, 4));
        drawIconised(p, QRectF(8.5, 11.5, 7, 4));
        drawWindow(p, QRectF(3.5, 1.5, 9, 8));
        break;
    case MenuIcon::Cascade:
        // Drawn back to front: each later window covers part of the one before.
        drawWindow(p, QRectF(0.5, 0.5, 10, 9));
        drawWindow(p, QRectF(2.5, 3.5, 10, 9));
        drawWindow(p, QRectF(5.5, 6.5, 10, 9));
        break;
    case MenuIcon::MinimizeAll:
        drawIconised(p, QRectF(0.5, 11.5, 7, 4));
        drawIconised(p, QRectF(8.5, 11.5, 7, 4));
        p.setPen(QPen(Frame, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 1), QPointF(8, 8));
        p.drawPolyline(QPolygonF({QPointF(5, 6), QPointF(8, 9), QPointF(11, 6)}));
        break;
    case MenuIcon::TileHorizontally:
        drawWindow(p, QRectF(0.5, 0.5, 15, 7));
        drawWindow(p, QRectF(0.5, 8.5, 15, 7));
        break;
    case MenuIcon::TileVertically:
        drawWindow(p, QRectF(0.5, 0.5, 7, 15));
        drawWindow(p, QRectF(8.5, 0.5, 7, 15));
        break;
    }
}

class PaintedIconEngine : public QIconEngine
{
public:
    explicit PaintedIconEngine(MenuIcon which) : m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The offset has to come before the scale, or it would be scaled too: for a 32 x 32
        // rectangle at (10, 10) the grid point (16, 16) lands on (42, 42).
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        paint16(*painter, m_which);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined content; without the fill it would show around the picture.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PaintedIconEngine(m_which); }

private:
    MenuIcon m_which;
};

} // namespace

QIcon MenuIconFor(MenuIcon which)
{
    // QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(which));
}
