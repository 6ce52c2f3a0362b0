/*
 * Draws grid cells and runs their editors according to the column definitions held by the view. An
 * editor is created, filled by setEditorData and read back by setModelData; the value it showed
 * after filling is kept on the editor itself, and a commit that finds the same value writes
 * nothing. Check box cells take their own path: editorEvent catches clicks and the space key, and
 * toggleCheckBox either writes to the model at once or flips a box in an opened editor, which it
 * reaches through m_lastEditor.
 */
#include "platform/widgets/GridDelegate.h"

#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LookupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>

namespace plat {
namespace {

// Check box centred in its cell, the editor of check boxes that write when editing ends.
class CheckBoxEditor : public QWidget
{
public:
    explicit CheckBoxEditor(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new QCheckBox(this);
        layout->addWidget(box, 0, Qt::AlignCenter);
        // Focus given to the editor goes on to the box, so the keyboard works on it at once.
        setFocusProxy(box);
        // Covers the check box that paint drew in the same cell, which would otherwise show
        // through around the editor's own box.
        setAutoFillBackground(true);
    }
    QCheckBox *box;
};

// Name of the dynamic property that holds an editor's last filled or written value. Being stored
// on the editor, it disappears together with it.
const char ShownValueProperty[] = "gridShownValue";

} // namespace

GridDelegate::GridDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

int GridDelegate::columnOf(const QModelIndex &index) const
{
    return index.column();
}

// False also for columns past the declared ones, which keeps m_view->column() from being called
// with an index out of range.
bool GridDelegate::isCheckColumn(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_view->columns().size())
        return false;
    const ColumnEditor e = m_view->column(index.column()).editor;
    return e == ColumnEditor::CheckBoxTF || e == ColumnEditor::CheckBox10;
}

// Paints in layers: background, incremental search band, content, grid lines. The order matters,
// because the text has to lie over the band and the lines over the content. Colours from the
// view's contentStyle win over the palette, for selected cells too.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const bool selected = opt.state & QStyle::State_Selected;
    // Focus in any child of the view counts, so the selection keeps its active colours while a
    // cell editor has the focus.
    const bool focused =
        m_view->tableView()->hasFocus() ||
        (QApplication::focusWidget() && m_view->isAncestorOf(QApplication::focusWidget()));
    const CellStyle style = m_view->contentStyle(index.row(), selected, focused);

    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const QColor background =
        style.background.value_or(selected ? opt.palette.color(group, QPalette::Highlight)
                                           : opt.palette.color(QPalette::Base));
    const QColor text =
        style.text.value_or(selected ? opt.palette.color(group, QPalette::HighlightedText)
                                     : opt.palette.color(QPalette::Text));
    painter->fillRect(opt.rect, background);

    // incremental search: the matched beginning of the focused cell
    const QString search = m_view->incSearchText();
    if (!search.isEmpty() && index == m_view->tableView()->currentIndex()) {
        const CellStyle inc =
            m_view->gridStyleSheet() ? m_view->gridStyleSheet()->incSearch : CellStyle{};
        const QFontMetrics fm(style.font.value_or(opt.font));
        QRect r = opt.rect.adjusted(3, 1, 0, -1);
        // The band is as wide as the leading characters of the cell's text, as many as the search
        // text has, measured in the font the cell is drawn with.
        r.setWidth(fm.horizontalAdvance(index.data().toString().left(search.size())));
        painter->fillRect(r, inc.background.value_or(QColor(0xFE, 0xD5, 0x47)));
    }

    // Selection and focus are already expressed by the colours chosen above. Left set, these flags
    // would make the base class draw its own highlight over the background and a focus frame.
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::WindowText, text);
    if (style.font)
        opt.font = *style.font;

    if (isCheckColumn(index)) {
        QStyleOptionButton box;
        const QStyle *st = m_view->tableView()->style();
        const QRect indicator = st->subElementRect(QStyle::SE_CheckBoxIndicator, &box, nullptr);
        // Only the indicator's size is taken from the style; the rectangle is centred by hand,
        // since the box has no text beside it.
        box.rect = QRect(opt.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2),
                         indicator.size());
        box.state = QStyle::State_Enabled |
                    (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off);
        box.palette = opt.palette;
        st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, nullptr);
    } else {
        QStyledItemDelegate::paint(painter, opt, index);
    }

    // grid lines as the view asks for them
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Mid));
    if (m_view->options().verticalLines)
        painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    if (m_view->options().horizontalLines)
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    const GridColumn &c = m_view->column(index.column());
    switch (c.editor) {
    case ColumnEditor::CheckBoxTF:
    case ColumnEditor::CheckBox10:
        editor = new CheckBoxEditor(parent);
        break;
    case ColumnEditor::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        // Tab leaves the memo instead of typing a tab character into it.
        memo->setTabChangesFocus(true);
        editor = memo;
        break;
    }
    case ColumnEditor::Lookup: {
        auto *box = new LookupComboBox(parent);
        box->setListView(c.lookup.listView);
        box->setKeyFieldNames(c.lookup.keyFieldNames);
        box->setListColumn(c.lookup.listColumn);
        box->setDropDownWidth(c.lookup.dropDownWidth);
        box->setIncrementalFiltering(c.lookup.incrementalFiltering);
        // Each choice is committed while the editor stays open. The signal makes the view call
        // setModelData; the cast is needed because createEditor is const and emitting commitData
        // is not.
        if (c.lookup.immediatePost) {
            connect(box, &LookupComboBox::valueChanged, this,
                    [this, box] { emit const_cast<GridDelegate *>(this)->commitData(box); });
        }
        editor = box;
        break;
    }
    default:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
        break;
    }
    // Lets toggleCheckBox find the editor that table->edit() has just made. As a QPointer it turns
    // null when the editor is deleted.
    m_lastEditor = editor;
    return editor;
}

// The form in which an editor's content is compared, not always the one written: a lookup is
// compared by its text but written as a Variant. CheckBoxEditor needs dynamic_cast because it has
// no Q_OBJECT. Other editors are read through their user property; one without it reads as invalid
// each time and so never counts as changed.
QVariant GridDelegate::editorValue(QWidget *editor) const
{
    if (auto *box = dynamic_cast<CheckBoxEditor *>(editor))
        return box->box->isChecked();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (auto *lookup = qobject_cast<LookupComboBox *>(editor))
        return lookup->value().isMissing() ? QVariant() : QVariant(lookup->value().toText());
    const QMetaProperty user = editor->metaObject()->userProperty();
    return user.isValid() ? user.read(editor) : QVariant();
}

void GridDelegate::rememberShownValue(QWidget *editor) const
{
    editor->setProperty(ShownValueProperty, editorValue(editor));
}

bool GridDelegate::changedByUser(QWidget *editor) const
{
    return editorValue(editor) != editor->property(ShownValueProperty);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = dynamic_cast<CheckBoxEditor *>(editor)) {
        box->box->setChecked(index.data(Qt::EditRole).toBool());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(index.data(Qt::EditRole).toString());
    } else if (auto *lookup = qobject_cast<LookupComboBox *>(editor)) {
        // Filling the box is not a choice by the user. Without the blocker, valueChanged would
        // commit straight away in columns with immediatePost.
        const QSignalBlocker blocker(lookup);
        lookup->setValue(index.data(DataSetModel::RawValueRole).value<Variant>());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Has to come after filling, since it takes what the editor made of the value as the base for
    // changedByUser.
    rememberShownValue(editor);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    // text typed into a lookup box and not yet confirmed chooses its row now
    if (auto *lookup = qobject_cast<LookupComboBox *>(editor))
        lookup->acceptTypedText();
    // Must follow acceptTypedText, or a lookup value that was only typed would look unchanged and
    // be lost.
    if (!changedByUser(editor))
        return;
    if (auto *box = dynamic_cast<CheckBoxEditor *>(editor)) {
        model->setData(index, box->box->isChecked(), Qt::EditRole);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        model->setData(index, memo->toPlainText(), Qt::EditRole);
    } else if (auto *lookup = qobject_cast<LookupComboBox *>(editor)) {
        model->setData(index, QVariant::fromValue(lookup->value()), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    // The written value becomes the new base, so the commit at the end of editing does not repeat
    // one made by immediatePost.
    rememberShownValue(editor);
}

// Gives the editor the whole cell rather than the narrower text area the base class would use.
void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

// Does nothing unless the cell is a check box, its item is editable and the view allows editing.
void GridDelegate::toggleCheckBox(const QModelIndex &index)
{
    if (!isCheckColumn(index) || !(index.flags() & Qt::ItemIsEditable) ||
        !m_view->options().editing)
        return;
    const GridColumn &c = m_view->column(index.column());
    QAbstractItemModel *model = const_cast<QAbstractItemModel *>(index.model());
    if (c.writeOnClick) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return;
    }
    // held in the cell's editor; the dataset gets it when the editing ends
    QTableView *table = m_view->tableView();
    if (table->currentIndex() != index)
        table->setCurrentIndex(index);
    // Cleared first, so that a non-null value after edit() means createEditor ran during this
    // call. The view fills the new editor before edit() returns, so the toggle starts from the
    // stored value and changedByUser sees the difference.
    m_lastEditor = nullptr;
    table->edit(index);
    if (auto *box = dynamic_cast<CheckBoxEditor *>(m_lastEditor.data()))
        box->box->toggle();
    else if (table->indexWidget(index) == nullptr && m_lastEditor == nullptr) {
        // an editor was already open on this cell
        if (auto *open = table->viewport()->findChild<QCheckBox *>())
            open->toggle();
    }
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (isCheckColumn(index)) {
        // Acts on the release, and only inside the cell, so dragging off the cell before letting
        // go changes nothing.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                option.rect.contains(mouse->position().toPoint())) {
                toggleCheckBox(index);
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return true; // a double click is two clicks, not an editor
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
            toggleCheckBox(index);
            return true;
        }
        // The base class is not asked for check columns, because it toggles checkable items itself
        // and could change the value a second time.
        return false;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace plat
