#pragma once

#include <QIcon>

// The pictures of the menu items that carry one: drawn by the program itself, so that they look
// the same whatever icon theme the desktop has (or none).
enum class MenuIcon {
    Exit,
    About,
    UserGuide,
    Arrange,
    Cascade,
    MinimizeAll,
    TileHorizontally,
    TileVertically,
};

QIcon MenuIconFor(MenuIcon which);
