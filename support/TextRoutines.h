#pragma once

#include <QChar>
#include <QString>

// The text itself when it is at most maxLength characters long; otherwise its beginning, "..." and
// its end, so that the result has maxLength characters (one fewer for an odd maxLength).
QString ShortenText(const QString &text, int maxLength);

// The item at the zero-based index of the text split at the delimiter and only there; an item that
// begins with a double quote is a quoted string ("" inside stands for one quote). A delimiter at
// the very end adds an empty last item. The empty text when the index is outside the items.
QString GetDelimitedItem(const QString &text, int index, QChar delimiter);
