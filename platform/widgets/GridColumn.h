#pragma once

#include <QString>
#include <Qt>
#include <optional>

namespace plat {

struct GridViewDef;

// How a column shows and edits its field.
enum class ColumnEditor {
    Text,       // plain text
    CheckBoxTF, // check box storing "T" / "F"
    CheckBox10, // check box storing 1 / 0
    Memo,       // memo shown as text on one line
    Number,     // plain number
    Lookup,     // lookup combo box (see GridColumn::lookup)
};

// What a column's footer cell shows, over the rows the view shows.
struct FooterSummary
{
    enum Kind { None, Count, Sum, Min, Max, Average, Text };
    Kind kind = None;
    // Numbers: display format for FormatFloat ("# record(s)", "#,0.00;-#,0.00"); an empty
    // format takes the column's display format. Text: the text itself.
    QString format;
};

// The drop-down of a lookup cell editor: rows of another view, storing the key.
struct LookupEditor
{
    const GridViewDef *listView = nullptr;
    QString keyFieldNames; // field of the list whose value is stored, e.g. "Code"
    QString listColumn;    // name of the list view's column shown in the box
    int dropDownWidth = 0; // 0: the list's own width
    bool immediatePost = false;
    bool incrementalFiltering = true;
};

// One declared column of a grid view. The field is found without regard to case; the caption
// falls back to the field's display label and then its name.
struct GridColumn
{
    QString name; // component name, e.g. "gvMainDocNo"
    QString field;
    QString caption;
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    bool moveable = true;
    // Cell alignment; unset: numbers to the right, everything else to the left.
    std::optional<Qt::Alignment> alignment;
    Qt::Alignment headerAlignment = Qt::AlignCenter;
    ColumnEditor editor = ColumnEditor::Text;
    // Check boxes: true writes the value (edit, set, post) when clicked; false when the cell's
    // editing ends.
    bool writeOnClick = true;
    QString displayFormat;
    FooterSummary footer;
    LookupEditor lookup;
};

} // namespace plat
