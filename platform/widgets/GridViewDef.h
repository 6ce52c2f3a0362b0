#pragma once

#include "platform/widgets/GridColumn.h"

#include <QList>
#include <QString>

namespace plat {

class ClientDataSet;
struct GridStyleSheet;

// Behaviour switches of a grid view.
struct GridViewOptions
{
    bool multiSelect = false;
    bool enterMovesToNextCell = false;
    bool incSearch = false;
    bool columnHiding = true; // columns hidden and shown from the header menu
    bool autoWidth = false;   // columns share the view's width in their declared proportions
    bool footer = false;
    bool indicator = false; // row indicator at the left
    bool verticalLines = true;
    bool horizontalLines = true;
    bool filterButtons = false; // filter buttons in the column headers
    bool headerMenus = false;   // the grid kit's header and footer context menus
    bool editing = true;        // cells of editable columns can be edited
    bool appending = false;
    bool inserting = false;
    bool deleting = false; // Ctrl+Del deletes the selected rows after a question
    bool editorOnFirstClick = false;
    bool focusFirstCellOnNewRow = true;
    bool navigator = false; // navigator bar under the rows
    // View-only order by a field (the dataset keeps its own); empty for the dataset's order.
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QString keyFieldNames;
};

// A grid view declared as data: dataset, columns and options. Windows declare their grids with
// it; the lookup list keeps them to feed lookup combo boxes.
struct GridViewDef
{
    QString name;
    ClientDataSet *dataSet = nullptr;
    QList<GridColumn> columns;
    GridViewOptions options;
    const GridStyleSheet *styleSheet = nullptr;

    int columnIndexByName(const QString &columnName) const
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name.compare(columnName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    int columnIndexByField(const QString &fieldName) const
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).field.compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

} // namespace plat
