/*
 * Keeps window entries in the order they were added, together with one selected position, and
 * signals additions and deletions but not a change of selection.
 */
#include "shell/WindowList.h"

#include <QWidget>

TdxBarListItem::TdxBarListItem(QObject *parent) : QObject(parent) {}

int TdxBarListItem::AddObject(const QString &text, QWidget *object)
{
    m_items.append({text, object});
    emit itemsChanged();
    return int(m_items.size()) - 1;
}

int TdxBarListItem::IndexOfObject(const QWidget *object) const
{
    // An entry whose window is gone holds a null pointer and would otherwise match a null
    // argument.
    if (!object)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).object == object)
            return i;
    }
    return -1;
}

void TdxBarListItem::Delete(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    if (m_itemIndex >= m_items.size())
        m_itemIndex = -1;
    emit itemsChanged();
}

void TdxBarListItem::SetItemIndex(int index)
{
    m_itemIndex = (index >= 0 && index < m_items.size()) ? index : -1;
}
