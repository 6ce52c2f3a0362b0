#pragma once

#include "platform/widgets/GridStyleSheet.h"
#include "platform/widgets/GridViewDef.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QTableView;
class QTimer;

namespace plat {

class ClientDataSet;
class DataSetModel;
class GridDelegate;
class GridFooter;
class GridHeader;
class NavigatorBar;
class ViewSortProxy;

// A data-aware grid: a table view over a dataset with declared columns, an optional footer row
// aligned with the columns, an optional navigator. The focused row and the dataset's current
// record are kept in step both ways. Row numbers of this class are rows as the view shows them
// (after the view's own sort and filter); recordIndex() maps them to the dataset's rows.
// The view follows the dataset's moves at screen speed, and at once when it is asked or used.
class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    explicit GridView(const GridViewDef &definition, QWidget *parent = nullptr);
    ~GridView() override;

    // Takes dataset, columns, options and style sheet of a declaration.
    void setDefinition(const GridViewDef &definition);

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const;
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;
    const GridColumn &column(int column) const;
    void setColumn(int column, const GridColumn &definition);
    int columnIndexByName(const QString &name) const;
    int columnIndexByField(const QString &fieldName) const;
    void setOptions(const GridViewOptions &options);
    const GridViewOptions &options() const { return m_options; }

    // Style sheets apply to this view only; nullptr returns to the grid's defaults.
    void setGridStyleSheet(const GridStyleSheet *sheet);
    const GridStyleSheet *gridStyleSheet() const { return m_styleSheet ? &*m_styleSheet : nullptr; }
    // The style of a content cell of a shown row: content, even/odd rows, selection.
    CellStyle contentStyle(int row, bool selected, bool focused = true) const;

    // --- rows ---
    int rowCount() const;
    int recordIndex(int row) const; // 0-based dataset row of a shown row, -1 when none
    int rowOfRecord(int recordIndex) const;
    // The row of a record being inserted or appended, not yet posted.
    bool isNewRow(int row) const;
    int focusedRowIndex() const;
    // Focuses a row without touching the selection; the dataset follows.
    void setFocusedRowIndex(int row);
    int focusedColumn() const;
    void setFocusedColumn(int column);

    QList<int> selectedRows() const; // ascending
    int selectedRowCount() const { return int(selectedRows().size()); }
    void selectRow(int row, bool add = true);
    void selectAllRows();
    void clearSelection();
    // Deletes the records of the selected rows, without asking.
    void deleteSelectedRows();

    // --- cell editor ---
    bool isEditing() const;
    // An open cell editor hands its value to the row and closes; false when the value could not
    // be taken (the editor then stays open). The row itself is not posted.
    bool postEditValue();
    // An open cell editor closes without handing its value over.
    void cancelEditValue();

    // No repainting and no footer work until the matching endUpdate; calls nest.
    void beginUpdate();
    void endUpdate();
    bool isUpdateLocked() const { return m_updateLock > 0; }

    // --- view-only order and filter ---
    void setSortField(const QString &fieldName, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const;
    void setColumnFilter(int column, const QString &text);
    void clearColumnFilter(int column);
    // Distinct texts of a column, as the header's filter button offers them.
    QStringList columnFilterValues(int column) const;

    // --- columns ---
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    int columnWidth(int column) const;

    // --- footer ---
    QString footerText(int column) const;
    void setFooterSummary(int column, const FooterSummary &summary);
    using FooterPainter = std::function<void(QPainter &painter, const QRect &cell, GridView &view)>;
    // Draws a column's footer cell instead of the grid.
    void setFooterPainter(int column, FooterPainter painter);
    FooterPainter footerPainter(int column) const { return m_footerPainters.value(column); }

    // --- search ---
    QString incSearchText() const { return m_incSearch; }
    // Text by which a lookup box filters the rows while the user types (shown by footer painters).
    QString incrementalFilterText() const { return m_incFilterText; }
    void setIncrementalFilterText(const QString &text);

    // --- menus ---
    // Shown on a right click over the rows (the grid's popup menu).
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const { return m_popupMenu; }
    // The grid kit's header and footer menus for a column (nullptr when switched off).
    QMenu *createHeaderMenu(int column);
    QMenu *createFooterMenu(int column);

    // --- parts ---
    QTableView *tableView() const { return m_table; }
    DataSetModel *dataSetModel() const { return m_model; }
    ViewSortProxy *viewModel() const { return m_proxy; }
    GridFooter *footer() const { return m_footer; }
    NavigatorBar *navigator() const { return m_navigator; }

signals:
    void focusedRowChanged(int row);
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void applyColumns();
    void applyOptions();
    void applyStyleSheet();
    void applyAutoWidth();
    // The view follows the dataset's record at screen speed (a walk over thousands of records
    // moves the focus once a frame) and catches up at once whenever it is asked or used.
    void followDataSet();
    void catchUpWithDataSet() const;
    // Focuses the row of the model's row (the dataset's current record).
    void syncFromDataSet(int modelRow);
    int modelRow(int row) const;
    int viewRow(int modelRow) const;
    int currentModelRow() const;
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    // A record being inserted or appended takes the focus on its first cell, when so wanted.
    void focusNewRow(int modelRow);
    void showFilterMenu(int column, const QPoint &globalPos);
    bool handleKey(QKeyEvent *event);
    bool incSearchKey(QKeyEvent *event);
    void moveToNextCell(bool backwards);
    void reportError(const QString &message);
    void refreshFooter();

    QTableView *m_table = nullptr;
    GridHeader *m_header = nullptr;
    GridDelegate *m_delegate = nullptr;
    GridFooter *m_footer = nullptr;
    NavigatorBar *m_navigator = nullptr;
    DataSetModel *m_model = nullptr;
    ViewSortProxy *m_proxy = nullptr;
    GridViewOptions m_options;
    std::optional<GridStyleSheet> m_styleSheet;
    QPointer<QMenu> m_popupMenu;
    QHash<int, FooterPainter> m_footerPainters;
    QString m_incSearch;
    QString m_incFilterText;
    int m_updateLock = 0;
    bool m_syncing = false;
    int m_rowsGoing = 0; // between the view's model's rowsAboutToBeRemoved and rowsRemoved
    QTimer *m_followTimer = nullptr;
    QElapsedTimer m_lastFollow;
    bool m_followPending = false;
    bool m_movingSection = false;
};

} // namespace plat
