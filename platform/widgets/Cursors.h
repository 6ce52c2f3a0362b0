#pragma once

#include <QCursor>

namespace plat {

// The cursor shown while an action talks to the database: an hourglass marked "SQL", a cursor
// of its own (not Qt::WaitCursor or Qt::BusyCursor) so code can tell it apart.
const QCursor &SqlWaitCursor();
bool IsSqlWaitCursor(const QCursor &cursor);

// The application has one screen cursor, as the actions expect: setting it replaces whatever
// was shown, and setting the default removes it. Built on Qt's override cursor, kept at most
// one deep.
void SetScreenCursor(const QCursor &cursor);
void SetScreenCursorDefault();
bool IsScreenCursorDefault();
// The cursor shown; Qt::ArrowCursor while it is the default.
QCursor ScreenCursor();
bool IsSqlWaitCursorShown();

} // namespace plat
