/*
 * Joins a line edit and a drop-down grid into one box whose value is the key of a dataset record
 * and whose text is that record's list column. The key in m_value is the state that counts: typed
 * text leaves it alone until acceptTypedText() looks for a record, while a click or Enter in the
 * open list goes through pickRow(). Both end in setValue(), which sets key and text and then
 * signals. The popup is built on first need from the list declaration and dropped when that
 * declaration is replaced. One event filter serves the line edit, the popup and its table.
 */
#include "platform/widgets/LookupComboBox.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/GridViewDef.h"
#include "platform/widgets/ViewSortProxy.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace plat {

LookupComboBox::LookupComboBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    // A click on the button must not take the focus from the line edit, as losing it would emit
    // editingFinished.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);

    connect(m_button, &QToolButton::clicked, this, [this] {
        if (isPopupVisible())
            hidePopup();
        else
            showPopup();
    });
    // textEdited comes only from the user's typing, not from setText(), so setValue() and
    // setShownText() do not run back into onTextEdited().
    connect(m_edit, &QLineEdit::textEdited, this, &LookupComboBox::onTextEdited);
    connect(m_edit, &QLineEdit::editingFinished, this, &LookupComboBox::onEditingFinished);
}

LookupComboBox::~LookupComboBox()
{
    // The popup has no parent widget that would delete it.
    dropPopup();
}

void LookupComboBox::dropPopup()
{
    // the grid's filters go first: its widgets send events while they are destroyed
    if (m_gridTable) {
        m_gridTable->removeEventFilter(this);
        m_gridTable->viewport()->removeEventFilter(this);
    }
    if (m_popup)
        m_popup->removeEventFilter(this);
    // The pointers are cleared before the delete, so an event arriving during destruction finds no
    // grid to work on. The grid itself is a child of the popup and goes with it.
    m_gridTable = nullptr;
    m_grid = nullptr;
    delete m_popup;
    m_popup = nullptr;
}

void LookupComboBox::setListView(const GridViewDef *listView)
{
    m_listView = listView;
    // The popup's grid was built from a copy of the former declaration; the next ensurePopup()
    // builds one from the new.
    dropPopup();
}

void LookupComboBox::setKeyFieldNames(const QString &fieldName)
{
    m_keyField = fieldName;
}

void LookupComboBox::setListColumn(const QString &columnName)
{
    m_listColumn = columnName;
    // the chosen row now shows its other column
    if (!m_value.isMissing()) {
        const int record = findRecordByKey(m_value);
        setShownText(record >= 0 ? listTextOfRecord(record) : m_value.toText());
    }
}

// The key's position among the dataset's fields, not among the list's columns. It is -1 without a
// list or dataset, while the dataset is closed, or when the field is unknown; callers then treat
// every key as not found.
int LookupComboBox::keyFieldIndex() const
{
    if (!m_listView || !m_listView->dataSet || !m_listView->dataSet->Active())
        return -1;
    const Field *f = m_listView->dataSet->FindField(m_keyField);
    return f ? f->Index() : -1;
}

int LookupComboBox::listColumnIndex() const
{
    return m_listView ? m_listView->columnIndexByName(m_listColumn) : -1;
}

// Walks the dataset's own rows, so records hidden by the grid's filter are found too. With
// duplicate keys the first record wins, and a missing key matches none.
int LookupComboBox::findRecordByKey(const Variant &key) const
{
    const int keyIndex = keyFieldIndex();
    if (keyIndex < 0 || key.isMissing())
        return -1;
    ClientDataSet *ds = m_listView->dataSet;
    const int rows = ds->RecordCount();
    for (int r = 0; r < rows; ++r) {
        if (CompareValues(ds->ValueAt(r, keyIndex), key) == 0)
            return r;
    }
    return -1;
}

QString LookupComboBox::listTextOfRecord(int record) const
{
    const int column = listColumnIndex();
    if (column < 0 || record < 0)
        return {};
    ClientDataSet *ds = m_listView->dataSet;
    const GridColumn &c = m_listView->columns.at(column);
    const Field *f = ds->FindField(c.field);
    if (!f)
        return {};
    // A display format declared on the column goes before the field's own.
    return CellText(ds->ValueAt(record, f->Index()), f->DataType(),
                    c.displayFormat.isEmpty() ? f->DisplayFormat() : c.displayFormat);
}

// Changes the text only; m_value stays as it is, and an equal text emits nothing.
void LookupComboBox::setShownText(const QString &text)
{
    if (m_edit->text() == text)
        return;
    m_edit->setText(text);
    emit changed();
}

QString LookupComboBox::text() const
{
    return m_edit->text();
}

// Both comparisons are made against the old state, and key and text are in place before the first
// signal, so a listener reads the new ones. Setting the same key again can still refresh the text,
// for example after the record was renamed; then only changed() is emitted. A key without a record
// is shown as its own text.
void LookupComboBox::setValue(const Variant &key)
{
    const int record = findRecordByKey(key);
    const QString shown = record >= 0 ? listTextOfRecord(record) : key.toText();
    const bool valueChangedNow = !(m_value == key);
    m_value = key;
    const bool textChanged = m_edit->text() != shown;
    m_edit->setText(shown);
    if (valueChangedNow)
        emit valueChanged(m_value);
    if (valueChangedNow || textChanged)
        emit changed();
}

void LookupComboBox::clear()
{
    setValue(Variant::null());
}

// Takes the first record, in dataset order, whose list text begins with the given text in any
// letter case: with Albert, Bern and Berlin, "ber" chooses Bern. An empty text would match the
// first record, so acceptTypedText() deals with blank input beforehand.
bool LookupComboBox::chooseByText(const QString &text)
{
    const int column = listColumnIndex();
    const int keyIndex = keyFieldIndex();
    if (column < 0 || keyIndex < 0)
        return false;
    ClientDataSet *ds = m_listView->dataSet;
    const int rows = ds->RecordCount();
    for (int r = 0; r < rows; ++r) {
        if (listTextOfRecord(r).startsWith(text, Qt::CaseInsensitive)) {
            setValue(ds->ValueAt(r, keyIndex));
            return true;
        }
    }
    return false;
}

void LookupComboBox::ensurePopup()
{
    if (m_popup || !m_listView)
        return;
    m_popup = new QFrame(nullptr, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The declaration is shared with its other users, so the switches that would let the list be
    // edited or multi-selected are turned off in a copy.
    GridViewDef def = *m_listView;
    def.options.multiSelect = false;
    def.options.editing = false;
    def.options.navigator = false;
    def.options.appending = def.options.inserting = def.options.deleting = false;
    m_grid = new GridView(def, m_popup);
    layout->addWidget(m_grid, 1);
    auto *grip = new QSizeGrip(m_popup);
    layout->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
    m_gridTable = m_grid->tableView();
    // Mouse events of a table arrive at its viewport and key events at the table itself, hence a
    // filter on each.
    m_gridTable->viewport()->installEventFilter(this);
    m_gridTable->installEventFilter(this);
    // an open popup takes the keyboard: its keys are the box's
    m_popup->installEventFilter(this);
}

void LookupComboBox::showPopup()
{
    ensurePopup();
    if (!m_popup)
        return;
    QTableView *table = m_grid->tableView();
    int width = m_dropDownWidth;
    if (width <= 0) {
        // The columns' own widths (or their captions, where wider), not their present sizes:
        // a grid that shares out its width would give back the box's width.
        width = table->verticalHeader()->isVisible() ? table->verticalHeader()->width() : 0;
        for (int c = 0; c < m_grid->columns().size(); ++c) {
            if (m_grid->isColumnVisible(c))
                width += std::max(m_grid->column(c).width,
                                  table->horizontalHeader()->sectionSizeHint(c));
        }
        width += table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth() + 4;
    }
    width = std::max(width, this->width());
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // An empty list still gets the height of one row. With m_dropDownRows at 8, 3 rows take the
    // height of 3 and 500 rows that of 8.
    const int rows = std::clamp(m_grid->rowCount(), 1, m_dropDownRows);
    int height = rows * rowHeight + table->horizontalHeader()->sizeHint().height() +
                 2 * table->frameWidth() + 16;
    if (m_grid->options().footer)
        height += m_grid->footer()->sizeHint().height();
    const QRect popupRect = dropDownPlace(QSize(width, height));
    m_popup->setGeometry(popupRect);
    const int record = findRecordByKey(m_value);
    if (record >= 0)
        m_grid->setFocusedRowIndex(m_grid->rowOfRecord(record));
    m_popup->show();
    m_edit->setFocus();
}

// On a screen area 1080 high from 0, a box from 900 to 925 has 155 below and 900 above. A list 300
// high does not fit below, so it goes up and starts at 600. The width is cut to the area first,
// which keeps the upper bound for left from falling under the lower one.
QRect LookupComboBox::dropDownPlace(QSize wanted) const
{
    const QPoint boxTop = mapToGlobal(QPoint(0, 0));
    const QPoint boxBottom = mapToGlobal(QPoint(0, height()));
    const QScreen *where = screen();
    if (!where)
        return QRect(boxBottom, wanted);
    const QRect area = where->availableGeometry();
    // Below the box where it fits there, else on the side with more room; never past the
    // screen's edges.
    const int below = area.bottom() + 1 - boxBottom.y();
    const int above = boxTop.y() - area.top();
    const bool down = wanted.height() <= below || below >= above;
    const QSize size(std::min(wanted.width(), area.width()),
                     std::min(wanted.height(), std::max(down ? below : above, 0)));
    const int left = std::clamp(boxTop.x(), area.left(), area.right() + 1 - size.width());
    const int top = down ? boxBottom.y() : boxTop.y() - size.height();
    return QRect(QPoint(left, top), size);
}

void LookupComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
}

bool LookupComboBox::isPopupVisible() const
{
    return m_popup && m_popup->isVisible();
}

// Typing only steers the list. With incremental filtering the rows are narrowed and the list
// opens; otherwise the first shown row beginning with the text is focused, and the list stays open
// or closed as it was.
void LookupComboBox::onTextEdited(const QString &text)
{
    emit changed();
    if (!m_listView)
        return;
    ensurePopup();
    const int column = listColumnIndex();
    if (m_incrementalFiltering) {
        m_grid->viewModel()->setPrefixFilter(column, text);
        m_grid->setIncrementalFilterText(text);
        if (!isPopupVisible())
            showPopup();
        return;
    }
    if (text.isEmpty() || column < 0)
        return;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const int record = m_grid->recordIndex(r);
        if (listTextOfRecord(record).startsWith(text, Qt::CaseInsensitive)) {
            m_grid->setFocusedRowIndex(r);
            break;
        }
    }
}

void LookupComboBox::onEditingFinished()
{
    // While the list is open the choice may still come from pickRow(), so the typed text is not
    // resolved yet.
    if (isPopupVisible())
        return;
    acceptTypedText();
}

void LookupComboBox::acceptTypedText()
{
    if (isPopupVisible()) {
        hidePopup();
        if (m_grid && !m_grid->viewModel()->prefixFilter().isEmpty()) {
            m_grid->setIncrementalFilterText({});
            m_grid->viewModel()->setPrefixFilter(-1, {});
        }
    }
    const QString typed = m_edit->text();
    if (typed.trimmed().isEmpty()) {
        if (!m_value.isMissing())
            clear();
        return;
    }
    // Text that still fits the chosen record keeps it. If keys 4 and 9 both show Smith and 9 is
    // chosen, a search by text would switch to 4.
    const int record = findRecordByKey(m_value);
    if (record >= 0 && listTextOfRecord(record) == typed)
        return;
    if (!chooseByText(typed)) {
        // nothing matches: the box goes back to the chosen row
        setShownText(record >= 0 ? listTextOfRecord(record) : m_value.toText());
    }
}

void LookupComboBox::pickRow(int viewRow)
{
    const int keyIndex = keyFieldIndex();
    // The row must be mapped before the filter is taken off, since rows shift then: with records 5
    // and 12 left by the filter, row 1 is record 12, but without it another record. With no such
    // row the list just closes and the value stays.
    const int record = m_grid->recordIndex(viewRow);
    hidePopup();
    // the keys go on in the box, as before the list opened
    if (isVisible())
        m_edit->setFocus();
    if (m_grid->viewModel()->prefixFilter().size() > 0) {
        m_grid->setIncrementalFilterText({});
        m_grid->viewModel()->setPrefixFilter(-1, {});
    }
    if (keyIndex < 0 || record < 0)
        return;
    setValue(m_listView->dataSet->ValueAt(record, keyIndex));
}

bool LookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_gridTable && watched == m_gridTable->viewport() &&
        event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_grid->tableView()->indexAt(mouse->position().toPoint());
        // A click beside the rows hits no index and leaves the list open.
        if (index.isValid())
            pickRow(index.row());
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == m_edit || (m_gridTable && watched == m_gridTable) ||
         (m_popup && watched == m_popup))) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            showPopup();
            return true;
        }
        // With the list closed, only the line edit's keys matter here, and of those only the ones
        // that end the typing.
        if (!isPopupVisible())
            return watched == m_edit && passEndingKey(key);
        switch (key->key()) {
        case Qt::Key_Escape:
            hidePopup();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pickRow(m_grid->focusedRowIndex());
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            // A page is m_dropDownRows rows: with 8, PageDown goes from row 3 to row 11 in a long
            // list.
            const int step = (key->key() == Qt::Key_Down       ? 1
                              : key->key() == Qt::Key_Up       ? -1
                              : key->key() == Qt::Key_PageDown ? m_dropDownRows
                                                               : -m_dropDownRows);
            const int row = std::clamp(m_grid->focusedRowIndex() + step, 0, m_grid->rowCount() - 1);
            m_grid->setFocusedRowIndex(row);
            return true;
        }
        default:
            // typing while the list is open goes on into the box
            if (watched != m_edit) {
                // The resent key passes this filter again, now with the line edit as the watched
                // object, so it falls through to the edit instead of being sent round once more.
                QCoreApplication::sendEvent(m_edit, event);
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool LookupComboBox::passEndingKey(QKeyEvent *key)
{
    // Keys that end the typing belong to whoever holds the box as a whole (a grid's cell
    // editing); the line edit gets them only when nobody takes them.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The text is resolved before the key is passed on, so whoever ends the editing on Enter
        // finds the final value.
        acceptTypedText();
        break;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    default:
        return false;
    }
    key->accept();
    // Qt offers the key to the box and then up its parents. A plain widget ignores a key it has no
    // use for, so the accepted flag tells whether someone took it.
    const bool taken = QCoreApplication::sendEvent(this, key) && key->isAccepted();
    // An untaken key comes back ignored; it is set to accepted again before the line edit handles
    // it.
    key->accept();
    return taken;
}

} // namespace plat
