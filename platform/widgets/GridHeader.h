#pragma once

#include <QHeaderView>
#include <QSet>
#include <QStringList>

namespace plat {

// Column header of a grid view; draws a filter button at the right of each section when asked.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setFilterButtons(bool on);
    bool filterButtons() const { return m_filterButtons; }
    // Sections whose filter is active draw their button highlighted.
    void setFilterActive(int logicalIndex, bool active);
    QRect filterButtonRect(int logicalIndex) const;
    // Measured again only when a caption, the font or the style changed: the table asks for it
    // at every layout, and the grid's rows come and go far more often than its captions.
    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int logicalIndex, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    QRect buttonRectIn(const QRect &sectionRect) const;

    bool m_filterButtons = false;
    mutable QSize m_sizeHint;
    mutable QStringList m_measuredCaptions;
    QSet<int> m_active;
};

} // namespace plat
