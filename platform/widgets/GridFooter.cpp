/*
 * Draws the summary row under a grid and computes its texts on demand. invalidate only marks the
 * texts stale; the next paint or call to text() runs compute, which reads the rows the view shows
 * and stores one string per column. Cell positions are not stored but derived from the table's
 * header each time, so painting and hit testing follow scrolling, resizing and hidden columns. The
 * style affects size and colours only and leaves the computed texts valid.
 */
#include "platform/widgets/GridFooter.h"

#include "platform/widgets/ColumnSummary.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/FormatFloat.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace plat {

GridFooter::GridFooter(GridView *view) : QWidget(view), m_view(view)
{
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
}

QSize GridFooter::sizeHint() const
{
    QFont f = font();
    if (m_style.font)
        f = *m_style.font;
    // Of the 8 extra pixels, paintEvent uses 4 as the cell's inset above and below; the rest is
    // room around the text.
    return QSize(100, QFontMetrics(f).height() + 8);
}

// Cheap to call repeatedly: several changes before the next paint cost one computation.
void GridFooter::invalidate()
{
    m_stale = true;
    update();
}

void GridFooter::setCellStyle(const CellStyle &style)
{
    m_style = style;
    // The new font may change the height sizeHint reports, so the layout has to ask again.
    updateGeometry();
    update();
}

// A column out of range gives an empty string.
QString GridFooter::text(int column) const
{
    if (m_stale)
        compute();
    return column >= 0 && column < m_texts.size() ? m_texts.at(column) : QString();
}

// Rebuilds all texts, indexed by the model's column number. It is const because text() triggers
// it, so the state it fills is a cache.
void GridFooter::compute() const
{
    ++m_computeCount;
    m_stale = false;
    const DataSetModel *model = m_view->dataSetModel();
    const ViewSortProxy *proxy = m_view->viewModel();
    const QList<GridColumn> &columns = model->columns();
    const int n = int(columns.size());
    m_texts = QStringList(n, QString());

    QList<ColumnSummary> summaries(n);
    // Only these columns need cell values; a footer made of counts and fixed texts reads no
    // records.
    QList<int> numeric;
    for (int c = 0; c < n; ++c) {
        const auto kind = columns.at(c).footer.kind;
        if (kind == FooterSummary::Sum || kind == FooterSummary::Min ||
            kind == FooterSummary::Max || kind == FooterSummary::Average)
            numeric << c;
    }
    const int rows = proxy->rowCount();
    // The summaries do not depend on the order: when the view hides no row, the model's rows are
    // read as they are, without mapping each one through the view's sort.
    const bool allRows = rows == model->rowCount();
    if (allRows) {
        for (const int c : std::as_const(numeric))
            model->forEachValue(c, [&summary = summaries[c]](const Variant &v) { summary.add(v); });
    } else if (!numeric.isEmpty()) {
        for (int r = 0; r < rows; ++r) {
            // The row is mapped once and then used for each numeric column, since mapping through
            // the proxy is the costly part.
            const int record = proxy->mapToSource(proxy->index(r, 0)).row();
            for (const int c : std::as_const(numeric))
                summaries[c].add(model->value(record, c));
        }
    }

    for (int c = 0; c < n; ++c) {
        const GridColumn &col = columns.at(c);
        const QString format = col.footer.format.isEmpty() ? col.displayFormat : col.footer.format;
        auto number = [&](double value) {
            return format.isEmpty() ? QLocale().toString(value, 'g', 15)
                                    : FormatFloat(format, value);
        };
        const ColumnSummary &summary = summaries.at(c);
        // A summary without a value leaves its cell's text empty rather than showing a zero.
        auto put = [&](std::optional<double> value) {
            if (value)
                m_texts[c] = number(*value);
        };
        switch (col.footer.kind) {
        case FooterSummary::None:
            break;
        case FooterSummary::Text:
            m_texts[c] = col.footer.format;
            break;
        // Count does not fall back to the column's display format, which is meant for the field's
        // values: "0.00" would show 12 rows as 12.00. With "# record(s)" they show as "12
        // record(s)".
        case FooterSummary::Count:
            m_texts[c] = col.footer.format.isEmpty() ? QLocale().toString(rows)
                                                     : FormatFloat(col.footer.format, rows);
            break;
        case FooterSummary::Sum:
            put(summary.sum());
            break;
        case FooterSummary::Min:
            put(summary.min());
            break;
        case FooterSummary::Max:
            put(summary.max());
            break;
        case FooterSummary::Average:
            put(summary.average());
            break;
        }
    }
}

// Takes a logical column and returns an empty rectangle for one that is hidden or out of range,
// which columnAt and paintEvent rely on to skip it.
QRect GridFooter::cellRect(int column) const
{
    const QTableView *table = m_view->tableView();
    const QHeaderView *header = table->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // the table's viewport starts after its frame and row indicator
    const int origin =
        table->viewport()->mapTo(m_view, QPoint(0, 0)).x() - mapTo(m_view, QPoint(0, 0)).x();
    return QRect(origin + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                 height());
}

int GridFooter::columnAt(int x) const
{
    const QHeaderView *header = m_view->tableView()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        // Tests a fixed y of 1, so only the horizontal position decides. An empty rectangle
        // contains no point, so hidden columns never match.
        if (cellRect(c).contains(x, 1))
            return c;
    }
    return -1;
}

int GridFooter::minimumCellWidth(int column) const
{
    // Counts are measured at four digits and texts as they stand; sums follow the column's
    // own numbers and are left out, so that measuring never computes the summaries.
    const GridColumn &col = m_view->column(column);
    QString text;
    if (col.footer.kind == FooterSummary::Text)
        text = col.footer.format;
    else if (col.footer.kind == FooterSummary::Count)
        text = col.footer.format.isEmpty() ? QLocale().toString(9999)
                                           : FormatFloat(col.footer.format, 9999);
    // 0 means the footer asks for no width of its own.
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(m_style.font.value_or(font()));
    // The cell's inset (1 each side) and the text's padding (3 each side), as painted.
    return metrics.horizontalAdvance(text) + 2 * 1 + 2 * 3 + 1;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    if (m_stale)
        compute();
    QPainter p(this);
    const QColor background = m_style.background.value_or(palette().color(QPalette::Button));
    const QColor textColor = m_style.text.value_or(palette().color(QPalette::ButtonText));
    p.fillRect(rect(), background);
    QFont f = m_style.font.value_or(font());
    const QHeaderView *header = m_view->tableView()->horizontalHeader();
    const QWidget *viewport = m_view->tableView()->viewport();
    const int viewportRight =
        viewport->mapTo(m_view, QPoint(viewport->width(), 0)).x() - mapTo(m_view, QPoint(0, 0)).x();
    // Stops painting at the viewport's right edge, so no cell is drawn below a vertical scroll
    // bar.
    p.setClipRect(QRect(0, 0, viewportRight, height()));
    for (int c = 0; c < header->count(); ++c) {
        const QRect cell = cellRect(c);
        if (cell.isEmpty() || cell.right() < 0 || cell.left() > width())
            continue;
        const QRect inner = cell.adjusted(1, 2, -1, -2);
        // A custom painter replaces both frame and text and is used even when the column's footer
        // kind is None. It gets font, pen and brush preset, and save and restore keep its changes
        // from reaching the next cell.
        if (const auto painter = m_view->footerPainter(c)) {
            p.save();
            p.setFont(f);
            p.setPen(textColor);
            p.setBrush(background);
            painter(p, inner, *m_view);
            p.restore();
            continue;
        }
        const GridColumn &col = m_view->column(c);
        if (col.footer.kind == FooterSummary::None)
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, hence the
        // reduction.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        p.setFont(f);
        p.setPen(textColor);
        // An alignment set on the column also applies to its footer. Otherwise counts and texts go
        // left and the calculated numbers right; vertically the text is centred in either case.
        const Qt::Alignment alignment = col.alignment.value_or(
            col.footer.kind == FooterSummary::Count || col.footer.kind == FooterSummary::Text
                ? Qt::AlignLeft
                : Qt::AlignRight);
        p.drawText(inner.adjusted(3, 0, -3, 0),
                   int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text(c));
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event)
{
    const int column = columnAt(event->pos().x());
    if (column < 0)
        return;
    if (QMenu *menu = m_view->createFooterMenu(column)) {
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

} // namespace plat
