#pragma once

#include <QHeaderView>

namespace plat {

// The row headers of a grid view: a narrow column that shows, on the current record's row, the
// dataset's state ("▶" browsing, "I" editing, "*" inserting). Only the indicator's own glyphs
// decide its size, not the rows, so a table of many rows measures nothing per row; and a moved
// indicator repaints its rows without laying the table out again.
class RowIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowIndicator(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void repaintRows(Qt::Orientation orientation);

    mutable QSize m_sizeHint;
};

} // namespace plat
