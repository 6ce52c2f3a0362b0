#pragma once

class QMdiArea;

// The standard window commands of the Window menu that the MDI area has no call for.
// Windows side by side, each the full height of the area.
void TileVertically(QMdiArea *area);
// Windows one above the other, each the full width of the area.
void TileHorizontally(QMdiArea *area);
// Lines the minimised windows up along the bottom edge, left to right.
void ArrangeIcons(QMdiArea *area);
// Minimises every child window, the last in the list first.
void MinimizeAll(QMdiArea *area);
