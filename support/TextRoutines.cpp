#include "support/TextRoutines.h"

#include <QStringList>
#include <algorithm>

QString ShortenText(const QString &text, int maxLength)
{
    if (maxLength >= text.size())
        return text;
    const int half = maxLength / 2;
    // Very small maxima leave nothing of either end; never let a negative count mean "all".
    const qsizetype head = std::max(half - 2, 0);
    const qsizetype tail = std::max(half - 1, 0);
    return text.left(head) + QStringLiteral("...") + text.right(tail);
}

namespace {

QStringList splitDelimited(const QString &text, QChar delimiter)
{
    const QChar quote = u'"';
    QStringList items;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        QString item;
        if (text[pos] == quote && delimiter != quote) {
            // A quoted item: up to the closing quote, doubled quotes standing for one. What follows
            // the closing quote up to the next delimiter still belongs to the item.
            ++pos;
            while (pos < size) {
                if (text[pos] == quote) {
                    if (pos + 1 < size && text[pos + 1] == quote) {
                        item += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        }
        const qsizetype end = text.indexOf(delimiter, pos);
        const qsizetype stop = end < 0 ? size : end;
        item += text.mid(pos, stop - pos);
        items.append(item);
        pos = stop;
        if (pos < size) {
            ++pos; // the delimiter
            if (pos == size)
                items.append(QString()); // a trailing delimiter ends with an empty item
        }
    }
    return items;
}

} // namespace

QString GetDelimitedItem(const QString &text, int index, QChar delimiter)
{
    const QStringList items = splitDelimited(text, delimiter);
    if (index < 0 || index >= items.size())
        return {};
    return items.at(index);
}
