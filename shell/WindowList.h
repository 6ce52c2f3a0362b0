#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The list of open child windows at the end of the Window menu. Each window adds its own entry
// when it is created (text = its caption at that moment) and deletes it when it is destroyed;
// the list itself neither adds nor removes entries.
class TdxBarListItem : public QObject
{
    Q_OBJECT
public:
    explicit TdxBarListItem(QObject *parent = nullptr);

    int Count() const { return int(m_items.size()); }
    QString Text(int index) const { return m_items.at(index).text; }
    QWidget *Object(int index) const { return m_items.at(index).object; }
    // Adds an entry at the end; returns its position.
    int AddObject(const QString &text, QWidget *object);
    // Position of the entry that holds the object, -1 for none.
    int IndexOfObject(const QWidget *object) const;
    // Deletes the entry at a position; a position out of range changes nothing.
    void Delete(int index);

    // The selected entry, -1 for none.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);

signals:
    void itemsChanged();

private:
    struct Entry
    {
        QString text;
        QPointer<QWidget> object;
    };
    QList<Entry> m_items;
    int m_itemIndex = -1;
};
