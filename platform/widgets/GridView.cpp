/*
 * Joins a table, its header, row indicator, footer and optional navigator into one grid over a
 * dataset, and keeps the highlighted row and the dataset's record together in both directions. A
 * move by the user goes through onViewCurrentChanged to the dataset; a move of the dataset goes
 * through followDataSet, which only asks for a catch-up at the next frame, and catchUpWithDataSet
 * does it. Methods that read rows or the focus catch up first, so callers do not see a position
 * left behind. m_syncing stops one direction from setting off the other, and m_updateLock holds
 * back painting and scrolling.
 */
#include "platform/widgets/GridView.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridDelegate.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/RowIndicator.h"
#include "platform/widgets/ScreenFrame.h"
#include "platform/widgets/UserPrompts.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace plat {
namespace {

// The table of a grid view; tells whether a cell editor is open and when one was closed by
// Enter.
class GridTable : public QTableView
{
public:
    using QTableView::QTableView;
    // state() is protected in the Qt class, so this subclass is what makes it readable from
    // outside.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    std::function<void()> editorSubmitted;

protected:
    // The base class closes the editor first, so the callback that moves to the next cell runs
    // with no editor open.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTableView::closeEditor(editor, hint);
        // the delegates close an editor with this hint on Enter only
        if (hint == QAbstractItemDelegate::SubmitModelCache && editorSubmitted)
            editorSubmitted();
    }
};

// Lays one style over another part by part: what the upper style sets wins, what it leaves unset
// shows the base. A base with red text under a style with only a blue background gives red on
// blue.
CellStyle merged(CellStyle base, const CellStyle &over)
{
    if (over.background)
        base.background = over.background;
    if (over.text)
        base.text = over.text;
    if (over.font)
        base.font = over.font;
    return base;
}

// The selection while the grid has no focus. An inactive style with a background of its own but
// no text colour keeps the content's text colour: the selection's (chosen for the selection's
// own background) may not read on it, such as white on light blue.
CellStyle inactiveSelection(const GridStyleSheet &s)
{
    CellStyle style = merged(s.selection, s.inactive);
    if (s.inactive.background && !s.inactive.text)
        style.text = s.content.text;
    return style;
}

QString colourCss(const std::optional<QColor> &colour, const char *property)
{
    // An unset colour gives an empty string, so callers can join several and test the result for
    // being empty. Red with the property "color" becomes "color: #ff0000;"; name() leaves out any
    // alpha.
    return colour ? QStringLiteral("%1: %2;").arg(QLatin1String(property), colour->name())
                  : QString();
}

// Events that act on a row. The event filter catches up with the dataset before these; mouse moves
// and releases are left out, so they do not force it.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

GridView::GridView(QWidget *parent) : QWidget(parent)
{
    build();
}

GridView::GridView(const GridViewDef &definition, QWidget *parent) : QWidget(parent)
{
    build();
    setDefinition(definition);
}

GridView::~GridView() = default;

// Runs once from either constructor, before any definition is applied. The order matters: the
// proxy needs its source, the table needs the proxy, and the connections need all of them.
void GridView::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Started by followDataSet and stopped by catchUpWithDataSet, so that many moves of the
    // dataset within a frame cost one move of the highlight.
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    connect(m_followTimer, &QTimer::timeout, this, [this] { catchUpWithDataSet(); });
    m_model = new DataSetModel(this);
    m_proxy = new ViewSortProxy(this);
    m_proxy->setDataSetModel(m_model);

    // Before rows go or change places the view catches up with the dataset, so that the row it
    // then moves to is the neighbour of the dataset's record (connected before the view's own
    // handling, which runs after it).
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] {
        catchUpWithDataSet();
        // While this is above zero, onViewCurrentChanged does not move the dataset. The
        // rowsRemoved handler below takes it down again, so the two have to stay paired.
        ++m_rowsGoing;
    });
    connect(m_proxy, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { catchUpWithDataSet(); });
    auto *table = new GridTable(this);
    table->editorSubmitted = [this] {
        if (m_options.enterMovesToNextCell)
            moveToNextCell(false);
    };
    m_table = table;
    // The header is put in before setModel, so the connections below can rely on this object being
    // the table's horizontal header.
    m_header = new GridHeader(m_table);
    m_table->setHorizontalHeader(m_header);
    m_table->setVerticalHeader(new RowIndicator(m_table));
    m_table->setModel(m_proxy);
    m_delegate = new GridDelegate(this);
    m_table->setItemDelegate(m_delegate);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setCornerButtonEnabled(false);
    QHeaderView *vertical = m_table->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    vertical->setFixedWidth(14);
    vertical->setDefaultAlignment(Qt::AlignCenter);
    m_header->setDefaultAlignment(Qt::AlignCenter);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys arrive at the table, while mouse and wheel events, resizing and painting arrive at its
    // viewport, so both are watched.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table, 1);

    m_footer = new GridFooter(this);
    layout->addWidget(m_footer);
    // What paints the rows or counts them paints the table as it is, not one replaced meanwhile.
    m_table->verticalHeader()->viewport()->installEventFilter(this);
    m_footer->installEventFilter(this);

    // The table gets its selection model from setModel, so these connections must come after that
    // call. Another setModel on the table would bring a new selection model without them.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridView::onViewCurrentChanged);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::selectionChanged);
    connect(m_model, &DataSetModel::currentRowChanged, this, &GridView::followDataSet);
    connect(m_model, &DataSetModel::newRowShown, this, &GridView::focusNewRow);
    connect(m_model, &DataSetModel::editFailed, this, &GridView::reportError);
    // A reset clears the table's current index, so the highlight has to be put back on the
    // dataset's record. With no dataset or no rows there is nowhere to put it, and only the footer
    // is refreshed.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->dataSet() && m_model->rowCount() > 0)
            followDataSet();
        refreshFooter();
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &GridView::refreshFooter);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, [this] {
        // connected after the view: its highlight has found its new row by now
        --m_rowsGoing;
        refreshFooter();
        followDataSet();
    });
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &GridView::refreshFooter);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &GridView::refreshFooter);
    // Widths, order and scrolling change where the footer's cells lie but not what they add up to,
    // so these only repaint it; changes of rows and data go through refreshFooter, which marks the
    // summaries stale.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, this, &GridView::onSectionMoved);
    connect(m_header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_header, &GridHeader::filterButtonClicked, this, &GridView::showFilterMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // No menu comes back when the options allow none. One that does is made for this click
        // alone and deletes itself when it closes.
        if (QMenu *menu = createHeaderMenu(m_header->logicalIndexAt(pos))) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_header->mapToGlobal(pos));
        }
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_popupMenu)
            m_popupMenu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    applyOptions();
}

// Options are stored before setDataSet, which reads the sort field from them, and applied before
// applyColumns, whose sharing of widths depends on them and on whether the indicator and the
// footer show.
void GridView::setDefinition(const GridViewDef &definition)
{
    setObjectName(definition.name);
    m_options = definition.options;
    m_model->setColumns(definition.columns);
    setDataSet(definition.dataSet);
    applyOptions();
    applyColumns();
    setGridStyleSheet(definition.styleSheet);
}

void GridView::setDataSet(ClientDataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    // The navigator exists only once its option has been on; one made later is given the dataset
    // in applyOptions.
    if (m_navigator)
        m_navigator->setDataSet(dataSet);
    // The order kept in the options is given to the proxy again for the new dataset, so changing
    // the dataset does not lose the sorting.
    m_proxy->setSortField(m_options.sortField, m_options.sortOrder);
}

ClientDataSet *GridView::dataSet() const
{
    return m_model->dataSet();
}

void GridView::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumns();
}

const QList<GridColumn> &GridView::columns() const
{
    return m_model->columns();
}

const GridColumn &GridView::column(int column) const
{
    return m_model->column(column);
}

// Changes one column and leaves the widths and visibility of the others as they stand, unlike
// setColumns. With autoWidth on, the width set here is shared out anew at once: the declared width
// then counts as a proportion, not as pixels.
void GridView::setColumn(int column, const GridColumn &definition)
{
    m_model->setColumn(column, definition);
    m_table->setColumnHidden(column, !definition.visible);
    m_header->resizeSection(column, definition.width);
    applyAutoWidth();
    refreshFooter();
}

// Case is ignored and the first match in declared order wins; -1 means none. The result is a
// logical index, which stays the same when the user drags columns about.
int GridView::columnIndexByName(const QString &name) const
{
    const auto &cs = columns();
    for (int i = 0; i < cs.size(); ++i) {
        if (cs.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Works as columnIndexByName does, but several columns may show one field; the one declared first
// is then returned.
int GridView::columnIndexByField(const QString &fieldName) const
{
    const auto &cs = columns();
    for (int i = 0; i < cs.size(); ++i) {
        if (cs.at(i).field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Widths are shared again after the options are applied, since the indicator changes the room
// there is and the footer changes how narrow a column may get.
void GridView::setOptions(const GridViewOptions &options)
{
    m_options = options;
    applyOptions();
    applyAutoWidth();
}

void GridView::applyColumns()
{
    const auto &cs = columns();
    bool anyMoveable = false;
    for (int i = 0; i < cs.size(); ++i) {
        m_header->resizeSection(i, cs.at(i).width);
        m_table->setColumnHidden(i, !cs.at(i).visible);
        anyMoveable = anyMoveable || cs.at(i).moveable;
    }
    // Qt allows moving for the header as a whole, not for one section. So one moveable column
    // switches it on for all, and onSectionMoved puts back those that may not move.
    m_header->setSectionsMovable(anyMoveable);
    applyAutoWidth();
    refreshFooter();
}

void GridView::applyOptions()
{
    // Brings the widgets in line with m_options and can be called again at any time; the only
    // thing it creates is the navigator, and that once.
    m_table->setSelectionMode(m_options.multiSelect ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (m_options.editing) {
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                   QAbstractItemView::AnyKeyPressed;
        // CurrentChanged opens the editor as soon as a cell becomes current, by mouse or by key.
        // SelectedClicked waits for a click on a cell that is already selected.
        triggers |= m_options.editorOnFirstClick ? QAbstractItemView::CurrentChanged
                                                 : QAbstractItemView::SelectedClicked;
    }
    m_table->setEditTriggers(triggers);
    m_table->verticalHeader()->setVisible(m_options.indicator);
    m_footer->setVisible(m_options.footer);
    m_header->setFilterButtons(m_options.filterButtons);
    // Only a starting value with autoWidth on: applyAutoWidth brings the scroll bar back when the
    // columns' minimum widths do not fit.
    m_table->setHorizontalScrollBarPolicy(m_options.autoWidth ? Qt::ScrollBarAlwaysOff
                                                              : Qt::ScrollBarAsNeeded);
    if (m_options.navigator && !m_navigator) {
        m_navigator = new NavigatorBar(dataSet(), this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_navigator);
        // A cell editor may still hold a value when a navigator button is used. Cancel drops that
        // value; the other buttons hand it to the model first.
        connect(m_navigator, &NavigatorBar::aboutToAct, this, [this](NavigatorBar::Button b) {
            if (b == NavigatorBar::Cancel)
                cancelEditValue();
            else
                postEditValue();
        });
    }
    if (m_navigator)
        m_navigator->setVisible(m_options.navigator);
    m_proxy->setSortField(m_options.sortField, m_options.sortOrder);
    m_table->viewport()->update();
}

// The shown columns share the view's width in their declared proportions, but none is made
// narrower than its whole caption (or its footer's count or text); when the captions need more than
// the view has, the columns keep that minimum and the grid scrolls sideways.
void GridView::applyAutoWidth()
{
    if (!m_options.autoWidth)
        return;
    const auto &cs = columns();
    QList<int> shown;
    QList<int> minimum(cs.size(), 0);
    for (int i = 0; i < cs.size(); ++i) {
        if (m_table->isColumnHidden(i))
            continue;
        shown << i;
        // The caption's measure includes the filter button's room when buttons are on. The floor
        // of 8 pixels keeps a column without a caption from vanishing.
        minimum[i] = std::max(8, m_header->sectionSizeHint(i));
        if (m_options.footer)
            minimum[i] = std::max(minimum[i], m_footer->minimumCellWidth(i));
    }
    // Before the first layout the viewport may have no width yet; the resize or show event of the
    // viewport brings the call that counts.
    const int available = m_table->viewport()->width();
    if (shown.isEmpty() || available <= 0)
        return;

    // Columns held at their minimum leave the rest to the others; repeat until no share is
    // below its column's minimum.
    QList<bool> held(cs.size(), false);
    QList<int> width(cs.size(), 0);
    bool changed = true;
    // With 300 pixels, three columns declared 100 each and minimums 150, 50 and 50, the first pass
    // gives 100 each and holds the first at 150. The second shares the remaining 150 as 75 and 75,
    // and the loop ends. A held column is not released, so each further pass holds at least one
    // more and the loop must end.
    while (changed) {
        changed = false;
        int free = available;
        int declared = 0;
        for (int i : shown) {
            if (held[i])
                free -= minimum[i];
            else
                declared += std::max(1, cs.at(i).width);
        }
        for (int i : shown) {
            if (held[i]) {
                width[i] = minimum[i];
                continue;
            }
            // When the held columns alone exceed the view, free is negative and counts as zero.
            // The others then get 0, fall below their minimum and are held in the next pass.
            width[i] =
                declared > 0 ? std::max(0, free) * std::max(1, cs.at(i).width) / declared : 0;
            if (width[i] < minimum[i]) {
                held[i] = true;
                changed = true;
            }
        }
    }
    int used = 0;
    int last = -1;
    for (int i : shown) {
        used += width[i];
        if (!held[i])
            last = i;
    }
    // Rounding leaves a few pixels: the last column that is not held takes them.
    if (last >= 0 && used < available)
        width[last] += available - used;
    // Widths are set only now that they are final, as each call makes the header signal a resize
    // and the footer repaint.
    for (int i : shown)
        m_header->resizeSection(i, width[i]);
    // With 100 pixels and two equal columns whose minimums are 80 and 60, both end up held, 140
    // are used and the scroll bar is allowed.
    const bool tooWide = used > available;
    m_table->setHorizontalScrollBarPolicy(tooWide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyAutoWidth();
}

// The sheet is copied, so the caller's may go away or change without touching the grid; a change
// to it shows only after another call. Null goes back to the application's look.
void GridView::setGridStyleSheet(const GridStyleSheet *sheet)
{
    if (sheet)
        m_styleSheet = *sheet;
    else
        m_styleSheet.reset();
    applyStyleSheet();
}

void GridView::applyStyleSheet()
{
    // Starts from the application's palette and font, not from the table's present ones, so that
    // colours of a previous sheet do not linger where the new one leaves a part unset.
    QPalette palette = QApplication::palette(m_table);
    QFont font = QApplication::font(m_table);
    if (!m_styleSheet) {
        m_table->setPalette(palette);
        m_table->setFont(font);
        m_header->setStyleSheet({});
        m_header->setFont(font);
        m_table->verticalHeader()->setStyleSheet({});
        m_footer->setCellStyle({});
        m_table->viewport()->update();
        return;
    }
    const GridStyleSheet &s = *m_styleSheet;
    // The palette's Base also fills the area below the last row, so the background style is
    // written after the content's and wins when both are set. The rows get the content's
    // background through contentStyle.
    if (s.content.background)
        palette.setColor(QPalette::Base, *s.content.background);
    if (s.background.background)
        palette.setColor(QPalette::Base, *s.background.background);
    if (s.content.text)
        palette.setColor(QPalette::Text, *s.content.text);
    const CellStyle selection = s.selection;
    const CellStyle inactive = inactiveSelection(s);
    // Qt picks the palette group by whether the window is active, so both groups are filled: the
    // plain selection for one, the inactive mix for the other.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const CellStyle &sel = group == QPalette::Active ? selection : inactive;
        if (sel.background)
            palette.setColor(group, QPalette::Highlight, *sel.background);
        if (sel.text)
            palette.setColor(group, QPalette::HighlightedText, *sel.text);
    }
    m_table->setPalette(palette);
    m_table->setFont(s.content.font.value_or(font));

    const QString headerCss =
        colourCss(s.header.background, "background-color") + colourCss(s.header.text, "color");
    // With no colour set the style sheet stays empty and the header keeps its native look. Once a
    // section is styled this way the native frame is gone, hence the border given here.
    m_header->setStyleSheet(
        headerCss.isEmpty()
            ? QString()
            : QStringLiteral("QHeaderView::section { %1 border: 1px solid gray; padding: 1px; }")
                  .arg(headerCss));
    m_header->setFont(s.header.font.value_or(font));
    const QString indicatorCss = colourCss(s.indicator.background, "background-color") +
                                 colourCss(s.indicator.text, "color");
    m_table->verticalHeader()->setStyleSheet(
        indicatorCss.isEmpty()
            ? QString()
            : QStringLiteral("QHeaderView::section { %1 border: 1px solid gray; }")
                  .arg(indicatorCss));
    if (s.indicator.font)
        m_table->verticalHeader()->setFont(*s.indicator.font);
    m_footer->setCellStyle(merged(s.footer, CellStyle{}));
    m_table->viewport()->update();
}

// Builds a row's look in layers: content, then even or odd, then the selection, each overriding
// only the parts it sets. Rows count from 0, so the first takes contentEven. An odd style with
// just a background keeps the content's text colour and font.
CellStyle GridView::contentStyle(int row, bool selected, bool focused) const
{
    if (!m_styleSheet)
        return {};
    const GridStyleSheet &s = *m_styleSheet;
    CellStyle style = merged(s.content, row % 2 == 0 ? s.contentEven : s.contentOdd);
    if (selected)
        style = merged(style, focused ? s.selection : inactiveSelection(s));
    return style;
}

// --- rows ---

int GridView::rowCount() const
{
    catchUpWithDataSet();
    return m_proxy->rowCount();
}

// Three numberings meet in this class: rows as shown after sorting and filtering, rows of the
// model, and record indexes of the dataset. This goes from the first to the second and gives -1
// for a row outside the view; it does not catch up, so it can be used while a follow is pending.
int GridView::modelRow(int row) const
{
    if (row < 0 || row >= m_proxy->rowCount())
        return -1;
    return m_proxy->mapToSource(m_proxy->index(row, 0)).row();
}

// The inverse of modelRow. A row that the filter hides maps to an invalid index, whose row is -1.
// Without columns there is no index to map, hence the test of columnCount.
int GridView::viewRow(int modelRow) const
{
    if (modelRow < 0 || modelRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return -1;
    return m_proxy->mapFromSource(m_model->index(modelRow, 0)).row();
}

// A new row not yet stored has no record of its own, so the pending row comes first. Otherwise
// RecNo, which counts from 1, is turned into an index from 0: RecNo 5 is record 4.
int GridView::currentModelRow() const
{
    const ClientDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    if (m_model->pendingRow() >= 0)
        return m_model->pendingRow();
    return m_model->rowOfRecord(ds->RecNo() - 1);
}

// A reset the model still holds back is told first, so that the row is looked up in the table as
// it is now. The result is -1 when the row has no record.
int GridView::recordIndex(int row) const
{
    m_model->tellHeldReset();
    return m_model->recordOfRow(modelRow(row));
}

int GridView::rowOfRecord(int recordIndex) const
{
    m_model->tellHeldReset();
    return viewRow(m_model->rowOfRecord(recordIndex));
}

bool GridView::isNewRow(int row) const
{
    m_model->tellHeldReset();
    return row >= 0 && modelRow(row) == m_model->pendingRow();
}

// Catches up first, so right after a move of the dataset this already answers with the new row. -1
// means that no cell is current.
int GridView::focusedRowIndex() const
{
    catchUpWithDataSet();
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int GridView::focusedColumn() const
{
    catchUpWithDataSet();
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Walks the columns as they are placed on screen, so after dragging it finds the leftmost one, and
// returns its logical index. It falls back to 0 when all columns are hidden.
static int firstVisibleColumn(const QTableView *table)
{
    const QHeaderView *h = table->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

// The call to rowCount catches up with the dataset before the index is made; an index made earlier
// could point at another record. Rows out of range are ignored.
void GridView::setFocusedRowIndex(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const int column = focusedColumn() >= 0 ? focusedColumn() : firstVisibleColumn(m_table);
    const QModelIndex index = m_proxy->index(row, column);
    // rows worked through one by one (an update of the view) keep the selection; otherwise the
    // highlight goes with the focused row
    const auto flags = m_options.multiSelect && m_updateLock > 0
                           ? QItemSelectionModel::NoUpdate
                           : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // This is what moves the dataset: the change of the current index reaches
    // onViewCurrentChanged, which ends a pending edit and sets the record.
    m_table->selectionModel()->setCurrentIndex(index, flags);
    if (!m_updateLock)
        m_table->scrollTo(index);
}

void GridView::setFocusedColumn(int column)
{
    // With no focused row the first one is taken, and the test below leaves an empty grid alone.
    // NoUpdate keeps the selected rows as they are.
    const int row = std::max(0, focusedRowIndex());
    if (row >= rowCount() || column < 0 || column >= m_proxy->columnCount())
        return;
    m_table->selectionModel()->setCurrentIndex(m_proxy->index(row, column),
                                               QItemSelectionModel::NoUpdate);
}

// Takes a move of the highlight over to the dataset. It also runs when the view itself follows the
// dataset; m_syncing is set then, and just the search text and the signal are dealt with.
void GridView::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A step sideways within the row concerns neither the dataset nor the search text.
    if (current.row() == previous.row() && current.isValid() == previous.isValid())
        return;
    m_incSearch.clear();
    ClientDataSet *ds = dataSet();
    // The highlight leaves rows that go from the view on its own: the dataset, which they went
    // from or by, is not moved after it (nor is an edit there stored behind its author's back).
    if (!m_syncing && !m_rowsGoing && current.isValid() && ds && ds->Active() &&
        modelRow(current.row()) != currentModelRow()) {
        // The row being edited or inserted is left: it is posted when changed and dropped
        // when not, which may move the rows; the row the user went to is followed through it.
        const QPersistentModelIndex target = current;
        // A step that fails is shown, and the focus goes back to where the dataset stayed.
        const auto step = [&](auto &&move) {
            // Posting and moving make the dataset send notices of its own. While this is set,
            // followDataSet ignores them, so they cannot pull the highlight back halfway.
            m_syncing = true;
            try {
                move();
            } catch (const Exception &e) {
                // Cleared on the failing path too; left set, it would make followDataSet and
                // syncFromDataSet return at once from then on.
                m_syncing = false;
                reportError(e.Message());
                // Queued, so that the highlight moves back only after the selection model has
                // finished the change that is being handled here.
                QMetaObject::invokeMethod(
                    this, [this] { followDataSet(); }, Qt::QueuedConnection);
                return false;
            }
            m_syncing = false;
            return true;
        };
        // The edit is ended before the record is looked up, since posting can reorder or remove
        // rows. The persistent index keeps to the target meanwhile and turns invalid if that row
        // goes.
        if (!step([&] { ds->CheckBrowseMode(); }))
            return;
        // A target that is gone or has no record gives -1 and the dataset stays put. Record 4 is
        // RecNo 5, and no move is made when the dataset is there already.
        const int record = target.isValid() ? recordIndex(target.row()) : -1;
        if (record >= 0 && ds->RecNo() != record + 1 && !step([&] { ds->SetRecNo(record + 1); }))
            return;
    }
    emit focusedRowChanged(current.row());
}

// Asks for the highlight to follow the dataset without moving it yet. Of many calls within a frame
// only the first does anything; the position is read when catching up, so the last one counts.
void GridView::followDataSet()
{
    if (m_syncing)
        return;
    // Already to catch up at the next frame, from wherever the dataset is by then.
    if (m_followPending)
        return;
    m_followPending = true;
    // The model is told which of its rows the highlight is on, or -1 for none, and whether the
    // proxy leaves the rows in the model's order and number.
    m_model->holdNotices(modelRow(m_table->currentIndex().row()), !m_proxy->ordersOrFilters());
    if (m_followTimer->isActive())
        return;
    // Waits for what is left of a frame since the last follow. With a frame of, say, 20
    // milliseconds and a follow 5 ago, the timer gets 15. After a longer pause, or the first time,
    // it gets 0 and fires once control is back in the event loop.
    const qint64 since = m_lastFollow.isValid() ? m_lastFollow.elapsed() : ScreenFrameMilliseconds;
    m_followTimer->start(int(std::max<qint64>(0, ScreenFrameMilliseconds - since)));
}

// Does now what the timer would do later, and nothing when no follow is pending, so readers can
// call it freely. The timer and the methods that read rows or act on them share this one path.
void GridView::catchUpWithDataSet() const
{
    if (!m_followPending)
        return;
    // Catching up changes what the view shows, not what the grid is: callers that only ask
    // see the view as it will be.
    auto *self = const_cast<GridView *>(this);
    // The table as it is now first, while the follow is still pending: the reset's own notice
    // then asks for no second one.
    m_model->tellHeldReset();
    // The request is cleared and its timer stopped before the highlight moves, so that a move of
    // the dataset made meanwhile can ask for a new follow. Restarting m_lastFollow begins the
    // frame that followDataSet measures.
    self->m_followPending = false;
    self->m_followTimer->stop();
    self->m_lastFollow.start();
    // The position is asked for only here, after the held reset was told, so it is where the
    // dataset stands now and not where it stood when the follow was requested.
    self->syncFromDataSet(currentModelRow());
    self->m_model->releaseNotices();
}

// Puts the highlight on a row of the model without moving the dataset. When the filter hides that
// row, the highlight stays where it is.
void GridView::syncFromDataSet(int modelRow)
{
    if (m_syncing)
        return;
    const int row = viewRow(modelRow);
    if (row < 0)
        return;
    const QModelIndex current = m_table->currentIndex();
    QItemSelectionModel *sm = m_table->selectionModel();
    if (current.isValid() && current.row() == row) {
        // the highlight comes back to the row when the selected row went away under it
        if (!sm->hasSelection())
            sm->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
    }
    // The user's column is kept as the row changes; only a view without a current cell starts at
    // the leftmost shown column.
    const int column = current.isValid() ? current.column() : firstVisibleColumn(m_table);
    const QModelIndex index = m_proxy->index(row, column);
    int selected = 0;
    for (const QItemSelectionRange &range : sm->selection())
        selected += range.height();
    // a selection of several rows stays while they are worked through (an update of the view);
    // otherwise the highlight follows the record
    const auto flags = (m_options.multiSelect && selected > 1 && m_updateLock > 0)
                           ? QItemSelectionModel::NoUpdate
                           : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // Keeps onViewCurrentChanged from taking this for a move by the user, which would post or drop
    // a pending edit. focusedRowChanged is still emitted.
    m_syncing = true;
    sm->setCurrentIndex(index, flags);
    m_syncing = false;
    if (!m_updateLock)
        m_table->scrollTo(index);
}

// Goes to the leftmost shown cell of a row just added, if the option asks for it, and takes the
// keyboard focus so that typing can start there.
void GridView::focusNewRow(int modelRow)
{
    const int row = viewRow(modelRow);
    if (!m_options.focusFirstCellOnNewRow || row < 0)
        return;
    const QModelIndex first = m_proxy->index(row, firstVisibleColumn(m_table));
    // Marked as syncing, this move cannot reach CheckBrowseMode, which would end the insert that
    // has just begun.
    m_syncing = true;
    m_table->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_syncing = false;
    m_table->scrollTo(first);
    m_table->setFocus();
}

// Returns view rows in ascending order, each once. The selection is a list of ranges in no set
// order: 5 to 6 and 2 to 3 come out as 2, 3, 5, 6.
QList<int> GridView::selectedRows() const
{
    catchUpWithDataSet();
    QList<int> rows;
    for (const QItemSelectionRange &range : m_table->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Changes the selection only; the current cell and the dataset's record stay. Without multiSelect,
// add has no effect and the row replaces the earlier selection.
void GridView::selectRow(int row, bool add)
{
    catchUpWithDataSet();
    if (row < 0 || row >= rowCount())
        return;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!add || !m_options.multiSelect)
        flags |= QItemSelectionModel::Clear;
    m_table->selectionModel()->select(m_proxy->index(row, 0), flags);
}

void GridView::selectAllRows()
{
    catchUpWithDataSet();
    if (rowCount() == 0)
        return;
    // Selecting everything in a single-selection grid comes down to one row: the focused one, or
    // the first when none is focused.
    if (!m_options.multiSelect) {
        selectRow(focusedRowIndex() >= 0 ? focusedRowIndex() : 0, false);
        return;
    }
    // One range from the first to the last cell covers all rows, hidden columns included, without
    // going through them one by one.
    const QItemSelection all(m_proxy->index(0, 0),
                             m_proxy->index(rowCount() - 1, m_proxy->columnCount() - 1));
    m_table->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void GridView::clearSelection()
{
    catchUpWithDataSet();
    // The current cell stays, so the dataset does not move. The next syncFromDataSet on that same
    // row selects it again.
    m_table->selectionModel()->clearSelection();
}

// Deletes the records behind the selected rows. Errors of the dataset are passed on as exceptions,
// so a caller has to handle them, as handleKey does by way of runGuarded.
void GridView::deleteSelectedRows()
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    // a new row among them is dropped; a pending edit ends before the rows are counted
    if (ds->State() == DataSetState::Insert && isNewRow(focusedRowIndex()))
        ds->Cancel();
    // Ending the edit can reorder rows, so it has to happen before selectedRows and recordIndex
    // turn rows into records.
    ds->CheckBrowseMode();
    QList<int> records;
    for (const int row : selectedRows()) {
        if (const int record = recordIndex(row); record >= 0)
            records << record;
    }
    // Deleted from the highest index down, so that the indexes still to come stay right. For 2, 5
    // and 7 the order is 7, 5, 2; deleting 2 first would turn 5 into 4.
    std::sort(records.begin(), records.end(), std::greater<int>());
    if (records.isEmpty())
        return;
    ds->DisableControls();
    try {
        for (const int record : std::as_const(records)) {
            ds->SetRecNo(record + 1);
            ds->Delete();
        }
    } catch (...) {
        // DisableControls needs its counterpart on the failing path too, or whatever shows the
        // dataset would stay frozen after an error.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

bool GridView::isEditing() const
{
    // The cast holds because build creates the table as a GridTable and m_table keeps that object.
    return static_cast<GridTable *>(m_table)->isEditing();
}

// Stores the value of an open cell editor. It returns true when it was taken or when no editor is
// open, and false when the model refused it; the editor then stays open with the user's input.
bool GridView::postEditValue()
{
    if (!isEditing())
        return true;
    QWidget *editor = m_table->indexWidget(m_table->currentIndex());
    if (!editor)
        return true;
    bool taken = true;
    // The model reports a refusal by signal while commitData is running, so listening around that
    // one call is enough. The lambda refers to a local variable and must be disconnected before
    // the method returns.
    const auto failed = connect(m_model, &DataSetModel::editFailed, this, [&] { taken = false; });
    QAbstractItemDelegate *delegate = m_table->itemDelegateForIndex(m_table->currentIndex());
    emit delegate->commitData(editor);
    disconnect(failed);
    // Closed with NoHint and not SubmitModelCache, which GridTable takes for Enter and would
    // answer by moving to the next cell.
    if (taken)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return taken;
}

// Closes an open editor without commitData, so its text does not reach the model. The row's other
// pending changes in the dataset are left as they are.
void GridView::cancelEditValue()
{
    if (!isEditing())
        return;
    if (QWidget *editor = m_table->indexWidget(m_table->currentIndex()))
        emit m_table->itemDelegateForIndex(m_table->currentIndex())
            ->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// Calls may be nested, and only the outermost pair switches painting off and on. While the lock is
// held the view does not scroll to the focused row, and with multiSelect a selection of several
// rows survives moves of the record.
void GridView::beginUpdate()
{
    if (m_updateLock++ == 0) {
        m_table->setUpdatesEnabled(false);
        m_footer->setUpdatesEnabled(false);
    }
}

void GridView::endUpdate()
{
    // After two beginUpdate calls the first endUpdate only counts down and the second repaints. An
    // endUpdate without its begin is ignored, so the count cannot go below zero.
    if (m_updateLock == 0 || --m_updateLock > 0)
        return;
    m_table->setUpdatesEnabled(true);
    m_footer->setUpdatesEnabled(true);
    m_footer->invalidate();
    m_table->viewport()->update();
}

// --- order and filter ---

void GridView::setSortField(const QString &fieldName, Qt::SortOrder order)
{
    // Kept in the options as well, because setDataSet and applyOptions give the proxy the order
    // found there and would otherwise bring back the old one.
    m_options.sortField = fieldName;
    m_options.sortOrder = order;
    m_proxy->setSortField(fieldName, order);
    followDataSet();
}

QString GridView::sortField() const
{
    return m_proxy->sortField();
}

// An empty text is a filter too: it is what the "(Blanks)" entry sets. Only clearColumnFilter
// takes a filter away and the highlight off the header's button.
void GridView::setColumnFilter(int column, const QString &text)
{
    m_proxy->setColumnFilter(column, text);
    m_header->setFilterActive(column, true);
}

void GridView::clearColumnFilter(int column)
{
    m_proxy->clearColumnFilter(column);
    m_header->setFilterActive(column, false);
}

// Reads the model's rows and not the filtered ones, so that values hidden by the present filter
// can still be chosen.
QStringList GridView::columnFilterValues(int column) const
{
    QStringList values;
    QSet<QString> seen;
    catchUpWithDataSet();
    const int rows = m_model->rowCount();
    // Stops at 1000 different values to keep the menu usable. They are taken in row order and
    // sorted afterwards, so in a longer column these are the first 1000 met, not the first 1000 of
    // the alphabet.
    for (int r = 0; r < rows && values.size() < 1000; ++r) {
        const QString text = m_model->displayText(r, column);
        if (!seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
    }
    // Case matters when duplicates are dropped but not when sorting, so "Ab" and "ab" are both
    // listed, next to each other.
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return values;
}

// Builds the menu anew for each click, so its values and check marks fit the present data. Each
// entry carries its own copy of the value, and "(Blanks)" stands for the empty text only in the
// caption.
void GridView::showFilterMenu(int column, const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("(All)"), this, [this, column] { clearColumnFilter(column); });
    for (const QString &value : columnFilterValues(column)) {
        QAction *a = menu->addAction(value.isEmpty() ? tr("(Blanks)") : value, this,
                                     [this, column, value] { setColumnFilter(column, value); });
        a->setCheckable(true);
        a->setChecked(m_proxy->hasColumnFilter(column) && m_proxy->columnFilter(column) == value);
    }
    menu->popup(globalPos);
}

// --- columns ---

void GridView::setColumnVisible(int column, bool visible)
{
    // Only the table is changed; the column's definition keeps its declared visibility, which
    // setColumn and applyColumns apply again.
    m_table->setColumnHidden(column, !visible);
    applyAutoWidth();
    m_footer->update();
}

bool GridView::isColumnVisible(int column) const
{
    return !m_table->isColumnHidden(column);
}

int GridView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void GridView::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    // Moving the section back makes the header signal a move once more. The flag lets that second
    // call return, or the column would be moved to and fro without end.
    if (m_movingSection)
        return;
    if (logical >= 0 && logical < columns().size() && !column(logical).moveable) {
        // a column that cannot be moved goes back to its place
        m_movingSection = true;
        // The header reports the move after making it. A fixed column dragged from place 1 to
        // place 3 is therefore taken from 3 back to 1.
        m_header->moveSection(newVisual, oldVisual);
        m_movingSection = false;
    }
    m_footer->update();
}

// --- footer ---

QString GridView::footerText(int column) const
{
    // the sums cover the rows as the dataset holds them, changes not yet told included
    catchUpWithDataSet();
    return m_footer->text(column);
}

void GridView::setFooterSummary(int column, const FooterSummary &summary)
{
    // The definition is copied, changed and written back through the model. Unlike setColumn this
    // leaves the width and visibility alone, so a column the user has resized stays that way.
    GridColumn c = this->column(column);
    c.footer = summary;
    m_model->setColumn(column, c);
    refreshFooter();
}

void GridView::setFooterPainter(int column, FooterPainter painter)
{
    // An empty painter removes the entry, so whatever is in the map can be called.
    if (painter)
        m_footerPainters.insert(column, std::move(painter));
    else
        m_footerPainters.remove(column);
    m_footer->update();
}

// Called for each change of rows or data, which is affordable because it only marks the summaries
// stale; they are computed at the next paint or read.
void GridView::refreshFooter()
{
    m_footer->invalidate();
}

void GridView::setIncrementalFilterText(const QString &text)
{
    m_incFilterText = text;
    m_footer->update();
}

// --- menus ---

void GridView::setPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

// Returns a new menu, or null when the options allow none. The grid is its parent, so a menu that
// nobody shows lives as long as the grid. A column of -1, a click beside the sections, leaves out
// the entries that concern one column.
QMenu *GridView::createHeaderMenu(int column)
{
    if (!m_options.headerMenus && !m_options.columnHiding)
        return nullptr;
    auto *menu = new QMenu(this);
    if (m_options.headerMenus && column >= 0) {
        // The field is copied into the actions, so they do not depend on the column list staying
        // the same while the menu is open.
        const QString field = this->column(column).field;
        menu->addAction(tr("Sort Ascending"), this,
                        [this, field] { setSortField(field, Qt::AscendingOrder); });
        menu->addAction(tr("Sort Descending"), this,
                        [this, field] { setSortField(field, Qt::DescendingOrder); });
        menu->addAction(tr("Clear Sorting"), this, [this] { setSortField({}); });
        menu->addSeparator();
        QAction *footer = menu->addAction(tr("Footer"), this, [this](bool on) {
            // The option is updated together with the widget, since applyAutoWidth and later calls
            // of applyOptions go by the option.
            m_options.footer = on;
            m_footer->setVisible(on);
        });
        footer->setCheckable(true);
        footer->setChecked(m_options.footer);
        menu->addAction(tr("Best Fit"), this,
                        [this, column] { m_table->resizeColumnToContents(column); });
        menu->addSeparator();
    }
    if (m_options.columnHiding) {
        if (column >= 0)
            menu->addAction(tr("Remove This Column"), this,
                            [this, column] { setColumnVisible(column, false); });
        QMenu *list = menu->addMenu(tr("Columns"));
        for (int c = 0; c < columns().size(); ++c) {
            // Captions come from the model and hidden columns are listed too, as this is where the
            // user can bring them back.
            const QString caption = m_model->headerData(c, Qt::Horizontal).toString();
            QAction *a =
                list->addAction(caption, this, [this, c](bool on) { setColumnVisible(c, on); });
            a->setCheckable(true);
            a->setChecked(isColumnVisible(c));
        }
    }
    return menu;
}

// Offers the kinds of summary for a column, with the present one checked. A summary of kind Text
// matches none of the entries, so then nothing is checked.
QMenu *GridView::createFooterMenu(int column)
{
    if (!m_options.headerMenus || column < 0)
        return nullptr;
    auto *menu = new QMenu(this);
    auto *group = new QActionGroup(menu);
    const struct
    {
        FooterSummary::Kind kind;
        const char *text;
    } items[] = {{FooterSummary::Sum, "Sum"},         {FooterSummary::Min, "Min"},
                 {FooterSummary::Max, "Max"},         {FooterSummary::Count, "Count"},
                 {FooterSummary::Average, "Average"}, {FooterSummary::None, "None"}};
    const FooterSummary current = this->column(column).footer;
    for (const auto &item : items) {
        QAction *a = menu->addAction(tr(item.text), this, [this, column, kind = item.kind] {
            // The summary is read again when an entry is chosen, so its other settings are those
            // of that moment. The format of a Text summary is cleared, as it does not carry over
            // to a computed one.
            FooterSummary s = this->column(column).footer;
            if (s.kind == FooterSummary::Text)
                s.format.clear();
            s.kind = kind;
            setFooterSummary(column, s);
        });
        a->setCheckable(true);
        a->setChecked(current.kind == item.kind);
        group->addAction(a);
    }
    return menu;
}

// --- keys ---

void GridView::reportError(const QString &message)
{
    userPrompts().error(this, message);
}

// Steps through the shown columns in screen order and on to the next or previous row at the ends.
// With the columns shown as 2, 0, 1, going forward from column 1 in row 3 leads to column 2 in row
// 4. At the last or first cell of the grid it stays put.
void GridView::moveToNextCell(bool backwards)
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const QHeaderView *h = m_header;
    QList<int> visible;
    for (int v = 0; v < h->count(); ++v) {
        if (!h->isSectionHidden(h->logicalIndex(v)))
            visible << h->logicalIndex(v);
    }
    if (visible.isEmpty())
        return;
    int pos = int(visible.indexOf(current.column()));
    int row = current.row();
    pos += backwards ? -1 : 1;
    if (pos >= visible.size()) {
        if (row + 1 >= rowCount())
            return;
        pos = 0;
        ++row;
    } else if (pos < 0) {
        if (row == 0)
            return;
        pos = int(visible.size()) - 1;
        --row;
    }
    // Within a row the selection is left alone. A change of row selects the new one and, through
    // onViewCurrentChanged, ends a pending edit of the old one.
    const auto flags = row != current.row()
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::NoUpdate;
    m_table->selectionModel()->setCurrentIndex(m_proxy->index(row, visible.at(pos)), flags);
}

// Adds a key to the search text and goes to the next row whose cell in the current column begins
// with it, ignoring case. True means the key was used up; false lets the table have it.
bool GridView::incSearchKey(QKeyEvent *event)
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return false;
    // The new text is tried on a copy. When no row matches, m_incSearch keeps the last text that
    // did, so after "ab" a wrong third letter only beeps.
    QString text = m_incSearch;
    if (event->key() == Qt::Key_Backspace) {
        if (text.isEmpty())
            return false;
        text.chop(1);
    } else if (event->key() == Qt::Key_Escape) {
        if (text.isEmpty())
            return false;
        m_incSearch.clear();
        m_table->viewport()->update();
        return true;
    } else {
        const QString typed = event->text();
        // Keys that give no printable character, and those with Ctrl or Alt, are left to the table
        // as commands.
        if (typed.isEmpty() || !typed.at(0).isPrint() ||
            (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        text += typed;
    }
    if (text.isEmpty()) {
        m_incSearch.clear();
        m_table->viewport()->update();
        return true;
    }
    const int column = current.column();
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        // Begins at the current row and wraps around: from row 3 of 5 the order is 3, 4, 0, 1, 2.
        // The current row comes first, so the focus stays while the longer text still fits it.
        const int row = (current.row() + i) % rows;
        if (m_model->displayText(modelRow(row), column).startsWith(text, Qt::CaseInsensitive)) {
            if (row != current.row())
                setFocusedRowIndex(row);
            // Stored only after the focus has moved, because the change of row makes
            // onViewCurrentChanged clear the search text.
            m_incSearch = text;
            m_table->viewport()->update();
            return true;
        }
    }
    QApplication::beep();
    return true;
}

// Handles the grid's own keys before the table gets them. True uses the key up, false passes it
// on; with a cell editor open all keys are passed on.
bool GridView::handleKey(QKeyEvent *event)
{
    ClientDataSet *ds = dataSet();
    const bool editing = static_cast<GridTable *>(m_table)->isEditing();
    if (editing)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options.enterMovesToNextCell) {
            moveToNextCell(event->modifiers() & Qt::ShiftModifier);
            return true;
        }
        return false;
    case Qt::Key_Delete:
        // Needs Ctrl, so that a plain Delete does not remove records, and asks before deleting.
        if (m_options.deleting && (event->modifiers() & Qt::ControlModifier) && ds &&
            ds->Active() && !ds->IsEmpty()) {
            const QString question =
                selectedRowCount() > 1 ? tr("Delete all selected records?") : tr("Delete record?");
            if (userPrompts().confirm(this, question))
                runGuarded([this] { deleteSelectedRows(); }, this);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (m_options.inserting && ds && ds->Active()) {
            runGuarded([ds] { ds->Insert(); }, this);
            return true;
        }
        return false;
    case Qt::Key_Down:
        // Appends only from the last row and in Browse state, so in a row just being inserted Down
        // does not ask for another. In an empty grid the focused row is -1 and so is rowCount() -
        // 1, so Down adds the first record.
        if (m_options.appending && ds && ds->Active() && focusedRowIndex() == rowCount() - 1 &&
            ds->State() == DataSetState::Browse) {
            runGuarded([ds] { ds->Append(); }, this);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // A search text takes precedence: the first Escape clears it further down in incSearchKey,
        // and the next one cancels the edit.
        if (ds && ds->Active() &&
            (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert) &&
            m_incSearch.isEmpty()) {
            runGuarded([ds] { ds->Cancel(); }, this);
            return true;
        }
        break;
    default:
        break;
    }
    if (m_options.incSearch) {
        const QModelIndex current = m_table->currentIndex();
        // In an editable cell typing opens the editor, so a search does not begin there; one
        // already under way keeps getting the keys.
        const bool editable =
            current.isValid() && (current.flags() & Qt::ItemIsEditable) && m_options.editing;
        if (!editable || !m_incSearch.isEmpty())
            return incSearchKey(event);
    }
    return false;
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Before any watched part paints, a reset the model holds back is told, so that table, row
    // indicator and footer paint the same rows. The highlight may still follow later.
    if (event->type() == QEvent::Paint)
        m_model->tellHeldReset();
    // The user acts on the row the dataset is on, shown or not yet.
    if ((watched == m_table || watched == m_table->viewport()) && isUserInput(event->type()))
        catchUpWithDataSet();
    // Keys come after the catch-up above, so that deleting or moving starts from the dataset's
    // present row. Returning true keeps the event from the table.
    if (watched == m_table && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    // Showing the table can narrow the viewport (the row indicator takes its place) without a
    // resize event of the viewport's own.
    if (watched == m_table->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        applyAutoWidth();
    return QWidget::eventFilter(watched, event);
}

} // namespace plat
