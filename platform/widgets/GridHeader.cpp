/*
 * Draws a filter arrow over each section when switched on, and turns a left press on it into
 * filterButtonClicked instead of the usual header click. Painting and hit testing share
 * buttonRectIn, so the arrow and the place that reacts to the mouse stay together. Which arrows
 * are highlighted is told from outside through setFilterActive, as the header itself filters
 * nothing. The size hint is cached and dropped when something it was measured from changes.
 */
#include "platform/widgets/GridHeader.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

namespace plat {

namespace {
constexpr int ButtonWidth = 14;
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeader::setFilterButtons(bool on)
{
    m_filterButtons = on;
    // Buttons widen what sectionSizeFromContents returns, so the cached measure no longer holds.
    m_sizeHint = QSize();
    updateGeometry();
    viewport()->update();
}

void GridHeader::setFilterActive(int logicalIndex, bool active)
{
    if (active)
        m_active.insert(logicalIndex);
    else
        m_active.remove(logicalIndex);
    viewport()->update();
}

QRect GridHeader::buttonRectIn(const QRect &sectionRect) const
{
    // QRect::right() is the last pixel inside. A section at x 0, 100 wide and 20 high, has right
    // 99, so the button starts at x 85, y 2 and measures 12 by 16.
    return QRect(sectionRect.right() - ButtonWidth, sectionRect.top() + 2, ButtonWidth - 2,
                 sectionRect.height() - 4);
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    if (!m_filterButtons || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                        viewport()->height());
    return buttonRectIn(section);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!m_filterButtons || rect.width() < ButtonWidth * 2)
        return;
    painter->save();
    const QRect button = buttonRectIn(rect);
    const bool active = m_active.contains(logicalIndex);
    const QPointF c = QRectF(button).center();
    QPolygonF arrow({QPointF(c.x() - 3.5, c.y() - 2), QPointF(c.x() + 3.5, c.y() - 2),
                     QPointF(c.x(), c.y() + 2)});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    if (m_filterButtons && event->button() == Qt::LeftButton) {
        // The press is consumed before the base class sees it; otherwise it would also count as a
        // click on the section or the start of a drag.
        const int logical = logicalIndexAt(event->position().toPoint());
        if (logical >= 0 && filterButtonRect(logical).contains(event->position().toPoint())) {
            emit filterButtonClicked(logical, event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_filterButtons)
        size.rwidth() += ButtonWidth;
    return size;
}

QSize GridHeader::sizeHint() const
{
    // what the measure depends on besides font and style: each section's caption and whether
    // it is shown
    QStringList captions;
    if (const QAbstractItemModel *m = model()) {
        for (int c = 0; c < count(); ++c)
            captions << (isSectionHidden(c) ? QString()
                                            : m->headerData(c, orientation()).toString() + u'|');
    }
    // Captions are compared at each call, so a renamed, hidden or shown section is noticed without
    // a signal; font and style changes clear the cache in changeEvent.
    if (!m_sizeHint.isValid() || captions != m_measuredCaptions) {
        m_sizeHint = QHeaderView::sizeHint();
        m_measuredCaptions = captions;
    }
    return m_sizeHint;
}

void GridHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizeHint = QSize();
    QHeaderView::changeEvent(event);
}

} // namespace plat
