#pragma once

#include "platform/widgets/GridDelegate.h"

#include <QString>
#include <functional>

// The editors of an option's CONTENT, chosen by the row's TYPE.
enum class ContentEditor {
    String,  // text, edited on the cell as a memo
    Integer, // spin editor
    Date,    // date editor "dd/MM/yyyy" with Clear and Today
    Memo,    // memo dropped below the cell, both scroll bars, no word wrap
    Blob,    // "(BLOB)" with a button that loads a file
    Default, // the blob field's own: shown, not edited in the cell
};

// How a CONTENT cell is shown, and how it is edited, for a row of that TYPE (compared exactly).
ContentEditor ContentDisplayEditor(const QString &type);
ContentEditor ContentEditEditor(const QString &type);

// The text a blob editor shows: "(BLOB)" with bytes, "(blob)" without.
QString BlobDisplayText(bool hasBytes);

// The options grid's cells: TYPE as a combo box with the fixed list, CONTENT with the editor
// its row's TYPE asks for; the other columns as the grid kit draws and edits them.
class OptionsGridDelegate : public plat::GridDelegate
{
    Q_OBJECT
public:
    // loadBlob runs when the blob editor's button is clicked, after the click is over.
    OptionsGridDelegate(plat::GridView *view, QStringList types, std::function<void()> loadBlob);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    QVariant editorValue(QWidget *editor) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool isTypeColumn(const QModelIndex &index) const;
    bool isContentColumn(const QModelIndex &index) const;
    QString rowType(const QModelIndex &index) const;
    bool contentHasBytes(const QModelIndex &index) const;

    plat::GridView *m_grid;
    QStringList m_types;
    std::function<void()> m_loadBlob;
};
