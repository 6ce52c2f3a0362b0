/*
 * Lets one grid column hold values of different kinds by choosing the editor of the CONTENT cell
 * from the text in the same row's TYPE cell. Painting and editing use separate choices: painting
 * knows only blob or string, editing has a widget per kind. An edit runs from creating the widget,
 * through filling it and remembering what it shows, to writing back only when the user changed it.
 * Blobs leave that path, since their button calls a loader handed in from outside. Cells in other
 * columns go to the base delegate, except TYPE, which gets a combo box.
 */
#include "support/OptionsEditors.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

namespace {

// Shared by display, parsing and writing back, so text the date editor stores can be read by it
// again.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Date editor with the buttons Clear and Today; a cleared date shows as blank.
class DateEditor : public QWidget
{
public:
    explicit DateEditor(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cxEditRepositoryDate"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        date = new QDateEdit(this);
        date->setDisplayFormat(DateFormat);
        date->setCalendarPopup(true);
        // the lowest date stands for "no date"
        date->setMinimumDate(QDate(1752, 9, 14));
        // Qt shows this text while the date equals the minimum. It is a space because an empty
        // string would switch the feature off and show the minimum date itself.
        date->setSpecialValueText(QStringLiteral(" "));
        auto *clear = new QToolButton(this);
        clear->setObjectName(QStringLiteral("Clear"));
        clear->setText(QStringLiteral("Clear"));
        auto *today = new QToolButton(this);
        today->setObjectName(QStringLiteral("Today"));
        today->setText(QStringLiteral("Today"));
        layout->addWidget(date, 1);
        layout->addWidget(clear);
        layout->addWidget(today);
        connect(clear, &QToolButton::clicked, date, [this] { date->setDate(date->minimumDate()); });
        connect(today, &QToolButton::clicked, date,
                [this] { date->setDate(QDate::currentDate()); });
        // The view gives focus to the outer widget; the proxy passes it on so that typing reaches
        // the date field at once.
        setFocusProxy(date);
        // Without a filled background the cell's painted text would show through behind the child
        // widgets.
        setAutoFillBackground(true);
    }

    QString text() const
    {
        // The minimum date is turned back into empty text, so 14/09/1752 itself cannot be entered
        // as a real date.
        return date->date() == date->minimumDate() ? QString() : date->date().toString(DateFormat);
    }
    void setText(const QString &text)
    {
        // Empty text and text that is no date in this format, such as 31/02/2024 or 2024-03-05,
        // both end up as the blank minimum date.
        const QDate value = QDate::fromString(text.trimmed(), DateFormat);
        date->setDate(value.isValid() ? value : date->minimumDate());
    }

    QDateEdit *date;
};

// Blob editor: the blob's state and a button that loads a file into it.
class BlobEditor : public QWidget
{
public:
    // The state text is set once here and does not follow later changes while the editor is open.
    BlobEditor(QWidget *parent, bool hasBytes) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cxEditRepositoryBlob"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        shown = new QLineEdit(BlobDisplayText(hasBytes), this);
        shown->setReadOnly(true);
        shown->setFrame(false);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        layout->addWidget(shown, 1);
        layout->addWidget(button);
        setFocusProxy(shown);
        setAutoFillBackground(true);
    }

    QLineEdit *shown;
    QToolButton *button;
};

} // namespace

// Any type other than the two blob kinds, including an empty or unknown one, is painted as text.
ContentEditor ContentDisplayEditor(const QString &type)
{
    if (type == QLatin1String("Icon") || type == QLatin1String("Blob"))
        return ContentEditor::Blob;
    return ContentEditor::String;
}

// The comparison is case-sensitive and unknown types are not treated as strings: "integer" or an
// empty type yields Default, for which no editor opens.
ContentEditor ContentEditEditor(const QString &type)
{
    if (type == QLatin1String("Integer"))
        return ContentEditor::Integer;
    if (type == QLatin1String("Date"))
        return ContentEditor::Date;
    if (type == QLatin1String("String"))
        return ContentEditor::String;
    if (type == QLatin1String("Memo"))
        return ContentEditor::Memo;
    if (type == QLatin1String("Icon") || type == QLatin1String("Blob"))
        return ContentEditor::Blob;
    return ContentEditor::Default;
}

// Only the letter case tells the two states apart: capitals mean that bytes are present.
QString BlobDisplayText(bool hasBytes)
{
    return hasBytes ? QStringLiteral("(BLOB)") : QStringLiteral("(blob)");
}

OptionsGridDelegate::OptionsGridDelegate(plat::GridView *view, QStringList types,
                                         std::function<void()> loadBlob)
    : plat::GridDelegate(view), m_grid(view), m_types(std::move(types)),
      m_loadBlob(std::move(loadBlob))
{
}

bool OptionsGridDelegate::isTypeColumn(const QModelIndex &index) const
{
    // The column is looked up by field name on each call, so no column number is stored that could
    // become outdated.
    return index.isValid() && index.column() == m_grid->columnIndexByField(QStringLiteral("TYPE"));
}

bool OptionsGridDelegate::isContentColumn(const QModelIndex &index) const
{
    return index.isValid() &&
           index.column() == m_grid->columnIndexByField(QStringLiteral("CONTENT"));
}

QString OptionsGridDelegate::rowType(const QModelIndex &index) const
{
    const int typeColumn = m_grid->columnIndexByField(QStringLiteral("TYPE"));
    // Without a TYPE column the type is empty, so the content is painted as text but cannot be
    // edited in the cell.
    if (typeColumn < 0)
        return {};
    return index.sibling(index.row(), typeColumn).data(Qt::DisplayRole).toString();
}

bool OptionsGridDelegate::contentHasBytes(const QModelIndex &index) const
{
    // The record being edited is read from the dataset field, other rows from the model. RecNo
    // counts from 1 and recordIndex from 0, so RecNo 3 matches record index 2.
    plat::ClientDataSet *ds = m_grid->dataSet();
    const plat::Field *content = ds ? ds->FindField(QStringLiteral("CONTENT")) : nullptr;
    // the row being edited shows what it holds now, e.g. a file just loaded
    if (content && ds->State() == plat::DataSetState::Edit &&
        m_grid->recordIndex(index.row()) == ds->RecNo() - 1)
        return !content->AsBytes().isEmpty();
    const plat::Variant value = index.data(plat::DataSetModel::RawValueRole).value<plat::Variant>();
    return !value.isMissing() && !value.toBytes().isEmpty();
}

void OptionsGridDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    // The base fills in the whole option first; only the text of CONTENT cells is replaced
    // afterwards.
    plat::GridDelegate::initStyleOption(option, index);
    if (!isContentColumn(index))
        return;
    if (ContentDisplayEditor(rowType(index)) == ContentEditor::Blob) {
        option->text = BlobDisplayText(contentHasBytes(index));
        return;
    }
    const plat::Variant value = index.data(plat::DataSetModel::RawValueRole).value<plat::Variant>();
    option->text = plat::CellText(value, plat::FieldType::Memo, {}, true);
}

QWidget *OptionsGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (isTypeColumn(index)) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cxTVOptionsTYPEEditor"));
        // Editable, so a type outside the offered list can still be shown and typed.
        box->setEditable(true);
        box->addItems(m_types);
        return box;
    }
    if (!isContentColumn(index))
        return plat::GridDelegate::createEditor(parent, option, index);

    switch (ContentEditEditor(rowType(index))) {
    case ContentEditor::Integer: {
        auto *spin = new QSpinBox(parent);
        spin->setObjectName(QStringLiteral("cxEditRepositoryInteger"));
        // A spin box defaults to 0 to 99 and would clamp a stored 250 to 99, so the full int range
        // is opened.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return spin;
    }
    case ContentEditor::Date:
        return new DateEditor(parent);
    case ContentEditor::String: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("cxEditRepositoryString"));
        // Tab leaves the memo instead of inserting a tab character into the text.
        memo->setTabChangesFocus(true);
        return memo;
    }
    case ContentEditor::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        // updateEditorGeometry recognises the memo by this name; changing it in one place only
        // would lose the enlarged editor.
        memo->setObjectName(QStringLiteral("cxEditRepositoryMemo"));
        memo->setTabChangesFocus(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    case ContentEditor::Blob: {
        auto *blob = new BlobEditor(parent, contentHasBytes(index));
        // Run once the click is over: the file prompt takes the focus, which closes this editor.
        connect(blob->button, &QToolButton::clicked, m_grid, [grid = m_grid, load = m_loadBlob] {
            // The lambda copies the grid pointer and the callback, so it needs neither this
            // delegate nor the editor when the queued call runs. An empty callback makes the
            // button do nothing.
            if (load)
                QMetaObject::invokeMethod(grid, load, Qt::QueuedConnection);
        });
        return blob;
    }
    case ContentEditor::Default:
        break;
    }
    return nullptr; // the blob field's own editor edits nothing in the cell
}

void OptionsGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // The column is checked along with the widget class: a combo box or plain text editor in
    // another column falls through to the base class.
    if (auto *box = qobject_cast<QComboBox *>(editor); box && isTypeColumn(index)) {
        box->setCurrentText(text);
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // Text that is no whole number, such as "abc" or "12.5", shows as 0; setModelData keeps
        // the stored text unless the user changes that 0.
        spin->setValue(text.trimmed().toInt());
    } else if (auto *date = dynamic_cast<DateEditor *>(editor)) {
        date->setText(text);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor);
               memo && isContentColumn(index)) {
        memo->setPlainText(text);
    } else if (dynamic_cast<BlobEditor *>(editor)) {
        // shows the blob's state only
    } else {
        plat::GridDelegate::setEditorData(editor, index);
        return;
    }
    // Has to come after the editor is filled, because setModelData relies on this value to tell
    // user changes from the initial display.
    rememberShownValue(editor);
}

QVariant OptionsGridDelegate::editorValue(QWidget *editor) const
{
    // DateEditor has no Q_OBJECT macro, hence dynamic_cast instead of qobject_cast. It is a
    // composite widget, so its value comes from its own text().
    if (auto *date = dynamic_cast<DateEditor *>(editor))
        return date->text();
    return plat::GridDelegate::editorValue(editor);
}

void OptionsGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    QString text;
    // Marks the editors filled by setEditorData above. Blob editors and those of the base class
    // are left out and take their own branches below.
    const bool own = (qobject_cast<QComboBox *>(editor) && isTypeColumn(index)) ||
                     qobject_cast<QSpinBox *>(editor) || dynamic_cast<DateEditor *>(editor) ||
                     (qobject_cast<QPlainTextEdit *>(editor) && isContentColumn(index));
    // what the user did not change stays as stored, also a value the editor cannot show
    if (own && !changedByUser(editor))
        return;
    if (auto *box = qobject_cast<QComboBox *>(editor); box && isTypeColumn(index)) {
        text = box->currentText();
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        text = QString::number(spin->value());
    } else if (auto *date = dynamic_cast<DateEditor *>(editor)) {
        // A cleared date is written as empty text.
        text = date->text();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor);
               memo && isContentColumn(index)) {
        text = memo->toPlainText();
    } else if (dynamic_cast<BlobEditor *>(editor)) {
        return; // the button writes the blob itself
    } else {
        plat::GridDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, text, Qt::EditRole);
    // The text just written becomes the new reference, so a later commit from the same open editor
    // is compared with it and not with the first value.
    rememberShownValue(editor);
}

void OptionsGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    if (editor->objectName() != QLatin1String("cxEditRepositoryMemo")) {
        plat::GridDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // the memo drops below its cell, as far as the rows leave room
    QRect r = option.rect;
    // QRect's bottom is top + height - 1. A 20-pixel row at top 300 becomes 120 high with bottom
    // 419; in an area 350 high it is moved up to bottom 350, top 231.
    r.setHeight(std::max(r.height(), 120));
    if (const QWidget *area = editor->parentWidget()) {
        if (r.bottom() > area->height())
            r.moveBottom(std::max(area->height(), option.rect.bottom()));
        // Applied last, so the top edge wins: in an area lower than the memo, the memo starts at 0
        // and runs past the lower edge.
        if (r.top() < 0)
            r.moveTop(0);
    }
    editor->setGeometry(r);
}
