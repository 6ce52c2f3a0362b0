#pragma once

#include "platform/core/Variant.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLineEdit;
class QTableView;
class QToolButton;

namespace plat {

class GridView;
struct GridViewDef;

// A combo box whose drop-down is a multi-column grid over a list view's dataset. The box holds
// the key of the chosen row (value()) and shows that row's list column (text()).
class LookupComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);
    ~LookupComboBox() override;

    // The drop-down's view (dataset and columns); not owned, must outlive the box.
    void setListView(const GridViewDef *listView);
    const GridViewDef *listView() const { return m_listView; }
    void setKeyFieldNames(const QString &fieldName);
    QString keyFieldNames() const { return m_keyField; }
    // The list view's column (by component name) whose text the box shows.
    void setListColumn(const QString &columnName);
    QString listColumn() const { return m_listColumn; }
    // Width of the drop-down; 0 sizes it to the list's columns.
    void setDropDownWidth(int width) { m_dropDownWidth = width; }
    int dropDownWidth() const { return m_dropDownWidth; }
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    // On: typing filters the drop-down's rows to those whose list column begins with the text.
    // Off: typing only moves to the first such row.
    void setIncrementalFiltering(bool on) { m_incrementalFiltering = on; }
    bool incrementalFiltering() const { return m_incrementalFiltering; }

    // The key of the chosen row: Empty when none was ever chosen, Null when cleared.
    Variant value() const { return m_value; }
    // Chooses the row whose key equals `key` and shows its list column.
    void setValue(const Variant &key);
    void clear();
    QString text() const;
    // Chooses the first row (in the list's order) whose list column begins with `text`, as typing
    // and leaving the box does; false when none matches.
    bool chooseByText(const QString &text);

    // Ends typing as leaving the box does: the popup closes and the typed text chooses its row
    // (or the box goes back to the chosen row when nothing matches).
    void acceptTypedText();

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    GridView *popupGrid() const { return m_grid; }
    QFrame *popup() const { return m_popup; }
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    // Whenever the value or the shown text changes (also while the user types).
    void changed();
    void valueChanged(const plat::Variant &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensurePopup();
    // Where a drop-down of the wanted size goes on the box's screen.
    QRect dropDownPlace(QSize wanted) const;
    void dropPopup();
    void onTextEdited(const QString &text);
    void onEditingFinished();
    void pickRow(int viewRow);
    bool passEndingKey(QKeyEvent *key);
    int keyFieldIndex() const;
    int listColumnIndex() const;
    int findRecordByKey(const Variant &key) const;
    QString listTextOfRecord(int record) const;
    void setShownText(const QString &text);

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *m_popup = nullptr;
    GridView *m_grid = nullptr;
    QTableView *m_gridTable = nullptr;
    const GridViewDef *m_listView = nullptr;
    QString m_keyField;
    QString m_listColumn;
    int m_dropDownWidth = 0;
    int m_dropDownRows = 12;
    bool m_incrementalFiltering = true;
    Variant m_value;
};

} // namespace plat
