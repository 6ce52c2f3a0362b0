#include "platform/widgets/RowIndicator.h"

#include <QEvent>
#include <QStyleOptionHeader>
#include <algorithm>

namespace plat {

RowIndicator::RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // as a table's own row headers: a click selects the row, and selected rows show bold
    setSectionsClickable(true);
    setHighlightSections(true);
}

void RowIndicator::setModel(QAbstractItemModel *model)
{
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
    QHeaderView::setModel(model);
    if (!model)
        return;
    // The header's own handling measures its sections again on every change; the indicator's
    // changes only need their rows painted.
    disconnect(model, &QAbstractItemModel::headerDataChanged, this, nullptr);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &RowIndicator::repaintRows);
}

void RowIndicator::repaintRows(Qt::Orientation orientation)
{
    // The column is narrow and shows only the rows in view: painting it whole costs less than
    // finding where the rows are, which would lay the header out first.
    if (orientation == Qt::Vertical)
        viewport()->update();
}

QSize RowIndicator::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    // the widest of the glyphs the indicator shows, in the header's style and font
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = 0;
    QSize size;
    for (const QString &glyph :
         {QStringLiteral("\u25B6"), QStringLiteral("I"), QStringLiteral("*")}) {
        option.text = glyph;
        option.fontMetrics = fontMetrics();
        const QSize text = fontMetrics().size(0, glyph);
        size = size.expandedTo(
            style()->sizeFromContents(QStyle::CT_HeaderSection, &option, text, this));
    }
    m_sizeHint = QSize(size.width(), std::max(size.height(), defaultSectionSize()));
    return m_sizeHint;
}

void RowIndicator::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizeHint = QSize();
    QHeaderView::changeEvent(event);
}

} // namespace plat
