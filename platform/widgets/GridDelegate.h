#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace plat {

class GridView;

// Paints the cells of a grid view in its style sheet (rows, selection, check boxes, the
// incremental search text) and provides the editors its columns declare.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Toggles a check-box cell the way its column says: written at once, or held in the cell's
    // editor until its editing ends.
    void toggleCheckBox(const QModelIndex &index);

protected:
    // The value an editor holds, to tell whether the user changed it since it was filled.
    virtual QVariant editorValue(QWidget *editor) const;
    // Called when an editor was filled from its cell.
    void rememberShownValue(QWidget *editor) const;
    // Only what the user changed is written: an editor that cannot show a stored value as it
    // stands (a date in another form, a number with text after it) must not rewrite it.
    bool changedByUser(QWidget *editor) const;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int columnOf(const QModelIndex &index) const;
    bool isCheckColumn(const QModelIndex &index) const;

    GridView *m_view;
    mutable QPointer<QWidget> m_lastEditor;
};

} // namespace plat
