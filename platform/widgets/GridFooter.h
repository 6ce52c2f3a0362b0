#pragma once

#include "platform/widgets/GridStyleSheet.h"

#include <QStringList>
#include <QWidget>

namespace plat {

class GridView;

// The footer row of a grid view: one cell under each shown column, aligned with the header,
// holding the column's summary over the rows the view shows. Summaries are computed lazily:
// changes only mark them stale, so marking many rows costs one pass when the footer is next
// painted or read.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(GridView *view);

    QString text(int column) const;
    void invalidate();
    void setCellStyle(const CellStyle &style);
    const CellStyle &cellStyle() const { return m_style; }
    // Cell of a column in this widget's coordinates; empty when the column is hidden.
    QRect cellRect(int column) const;
    int columnAt(int x) const;
    QSize sizeHint() const override;
    // The width a column needs for its count or text summary to show whole.
    int minimumCellWidth(int column) const;
    // How often the summaries were computed (for tests of the lazy update).
    int computeCount() const { return m_computeCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void compute() const;

    GridView *m_view;
    CellStyle m_style;
    mutable QStringList m_texts;
    mutable bool m_stale = true;
    mutable int m_computeCount = 0;
};

} // namespace plat
