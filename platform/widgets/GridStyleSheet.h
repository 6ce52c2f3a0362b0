#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace plat {

// Look of one element of a grid view; an unset part is left to the grid's default.
struct CellStyle
{
    std::optional<QColor> background;
    std::optional<QColor> text;
    std::optional<QFont> font;
};

// A named set of element styles that a grid view takes as a whole.
struct GridStyleSheet
{
    QString caption;
    CellStyle background; // area below the last row
    CellStyle content;
    CellStyle contentEven;
    CellStyle contentOdd;
    CellStyle filterBox;
    CellStyle incSearch;
    CellStyle footer;
    CellStyle group;
    CellStyle groupByBox;
    CellStyle header;
    CellStyle inactive; // selection while the grid has no focus
    CellStyle indicator;
    CellStyle preview;
    CellStyle selection;
};

} // namespace plat
