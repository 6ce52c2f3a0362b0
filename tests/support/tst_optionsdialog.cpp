/*
 * Drives TfmOptions, a dialog that edits the rows of an options file in a grid, by way of its
 * navigator, cell editors, keys and ways of closing. A typical test writes a file with
 * writeOptions, shows the dialog on it with open, acts, and reads the file back with readOptions,
 * whose own data set shows what is on disk and not what the dialog holds in memory.
 * ScriptedPrompts stands in for the user's prompts: it gives the prepared answers and records
 * errors and questions. Together the tests fix when the file is written: on posting a row and on
 * closing, but not on a mere edit or delete.
 */
#include "ScriptedPrompts.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"
#include "support/OptionsFile.h"
#include "support/fmOptionsUnit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// One row of the options file as plain values, so that whole files can be compared as lists. The
// content is kept as bytes because a blob may hold any data, and equality covers all four fields.
struct OptionRow
{
    int seq = 0;
    QString type;
    QString description;
    QByteArray content;

    bool operator==(const OptionRow &other) const = default;
};

// Shown by QCOMPARE when two rows differ.
char *toString(const OptionRow &r)
{
    // Qt Test releases the text with delete[], which fits what qstrdup allocates. The content is
    // given in hex so that CR LF and LF can be told apart: the row 1, "Memo", "Key", "a\r\n" reads
    // "1/Memo/Key/610d0a". The last three values go into one arg call, so a percent sign in a type
    // or description is not taken for a placeholder.
    return qstrdup(
        qPrintable(QStringLiteral("%1/%2/%3/%4")
                       .arg(r.seq)
                       .arg(r.type, r.description, QString::fromLatin1(r.content.toHex()))));
}

// These are the fields an options file is expected to have. missingFileIsCreatedEmpty checks the
// count of four, the blob type of CONTENT and the size 10 of TYPE in the file the dialog itself
// creates.
void defineOptions(plat::ClientDataSet &ds)
{
    ds.FieldDefsList() = {
        plat::FieldDef::make(QStringLiteral("SEQ"), plat::FieldType::Integer),
        plat::FieldDef::make(QStringLiteral("TYPE"), plat::FieldType::String, 10),
        plat::FieldDef::make(QStringLiteral("DESCRIPTION"), plat::FieldType::String, 200),
        plat::FieldDef::make(QStringLiteral("CONTENT"), plat::FieldType::Blob),
    };
}

void writeOptions(const QString &path, const QList<OptionRow> &rows)
{
    plat::ClientDataSet ds;
    defineOptions(ds);
    // The field definitions have to be in place before this call, as the data set is built from
    // them.
    ds.CreateDataSet();
    for (const OptionRow &r : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("SEQ"))->SetValue(plat::Variant(r.seq));
        ds.FieldByName(QStringLiteral("TYPE"))->SetAsString(r.type);
        ds.FieldByName(QStringLiteral("DESCRIPTION"))->SetAsString(r.description);
        // Empty content leaves the field unset instead of storing an empty blob, like a new row
        // whose content was never filled in.
        if (!r.content.isEmpty())
            ds.FieldByName(QStringLiteral("CONTENT"))->SetAsBytes(r.content);
        ds.Post();
    }
    SaveDataSetAsXML(ds, path);
}

// Rows come in the order of the file, not sorted by SEQ: a row 3 appended after row 5 is read
// last. A field that was never set comes back as an empty string or empty bytes.
QList<OptionRow> readOptions(const QString &path)
{
    plat::ClientDataSet ds;
    ds.LoadFromFile(path);
    QList<OptionRow> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        rows << OptionRow{ds.FieldByName(QStringLiteral("SEQ"))->AsInteger(),
                          ds.FieldByName(QStringLiteral("TYPE"))->AsString(),
                          ds.FieldByName(QStringLiteral("DESCRIPTION"))->AsString(),
                          ds.FieldByName(QStringLiteral("CONTENT"))->AsBytes()};
    }
    return rows;
}

// A file that can't be opened gives an empty array, the same as an empty file. Tests that compare
// before and after therefore make sure that the file exists and has content first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void missingFileIsCreatedEmpty();
    void appendProposesTheSmallestFreeSeq();
    void newRowTypeIsString();
    void postingRewritesTheFileAndClosingWritesItAgain();
    void closingPostsAPendingChange();
    void deletedLastRowIsGoneAfterClosing();
    void contentEditorFollowsTheRowType_data();
    void contentEditorFollowsTheRowType();
    void typeComboOffersTheFixedList();
    void cellEnteredAndLeftKeepsItsValue_data();
    void cellEnteredAndLeftKeepsItsValue();
    void appendedRowLeftUntouchedIsDroppedAtClose();
    void blobButtonLoadsFileBytesUnchanged();
    void blobPromptCancelledChangesNothing();
    void blobFromUnreadableFileFailsAndKeepsEditing();
    void functionKeys();
    void damagedFileIsReportedAndLeftAlone();
    void failedSaveKeepsTheDialogOpen();
    void escapeDoesNotClose();
    void showOptionsDialogIsModalAndSaves();
    void screenshot();

private:
    // Shows the dialog over the options file and waits for its table to open.
    void open(TfmOptions &dialog);
    QModelIndex cell(TfmOptions &dialog, int row, const char *field);

    QTemporaryDir m_dir;
    // Not fixed for the whole run: failedSaveKeepsTheDialogOpen moves it into a subfolder, and
    // init sets it back for the next test.
    QString m_path;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestOptionsDialog::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("ProjectOptions"));
    // The folder is shared by all the tests, so a file from the test or data row before would
    // otherwise be opened here, and missingFileIsCreatedEmpty would not start without one.
    QFile::remove(m_path);
    // Made anew for each test, so the recorded errors and questions start empty and the counts in
    // the tests hold.
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TestOptionsDialog::cleanup()
{
    // The dialogs are local to the tests and already destroyed, so none outlives the prompts it
    // may call.
    m_prompts.reset();
}

void TestOptionsDialog::open(TfmOptions &dialog)
{
    // The path has to be set before the dialog is shown, because showing it is what leads to the
    // table being opened.
    dialog.lDBXMLFile = m_path;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // Without an active window there is no focus widget, and the tests that send keys to
    // QApplication::focusWidget() would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The table is not yet sure to be open when show returns, so this waits for it. A file that
    // can't be loaded never gets here, which is why damagedFileIsReportedAndLeftAlone shows the
    // dialog itself.
    QTRY_VERIFY(dialog.cdsOptions->Active());
    dialog.cxTVOptions()->tableView()->setFocus();
}

QModelIndex TestOptionsDialog::cell(TfmOptions &dialog, int row, const char *field)
{
    // The column is found by its field name, so the tests do not depend on the order of the
    // columns. The index is a plain one and has to be fetched again after rows were added, removed
    // or moved.
    const int column = dialog.cxTVOptions()->columnIndexByField(QLatin1String(field));
    return dialog.cxTVOptions()->tableView()->model()->index(row, column);
}

void TestOptionsDialog::layout()
{
    TfmOptions dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(dialog.size(), QSize(494, 368));
    QCOMPARE(dialog.cxTVOptions()->geometry(), QRect(0, 0, 494, 326));
    const auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit"));
    QCOMPARE(ok->geometry(), QRect(213, 333, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const QList<int> widths{30, 50, 125, 273};
    const QStringList fields{"SEQ", "TYPE", "DESCRIPTION", "CONTENT"};
    // The count comes first, so that the loop does not ask for a column that does not exist.
    QCOMPARE(dialog.cxTVOptions()->columns().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dialog.cxTVOptions()->column(i).field, fields.at(i));
        QCOMPARE(dialog.cxTVOptions()->column(i).width, widths.at(i));
    }
    plat::NavigatorBar *navigator = dialog.cxTVOptions()->navigator();
    QVERIFY(navigator);
    for (int b = 0; b < plat::NavigatorBar::ButtonCount; ++b)
        QVERIFY(navigator->isButtonVisible(plat::NavigatorBar::Button(b)));
}

void TestOptionsDialog::missingFileIsCreatedEmpty()
{
    TfmOptions dialog;
    open(dialog);
    // The file is there as soon as the dialog is open, before any row is posted or the dialog is
    // closed.
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(readOptions(m_path), QList<OptionRow>());
    QCOMPARE(dialog.cxTVOptions()->rowCount(), 0);
    // the created file is a proper options file
    plat::ClientDataSet ds;
    // An empty list of rows would also come from a file with the wrong fields, so the definitions
    // are checked apart from the rows.
    ds.LoadFromFile(m_path);
    QCOMPARE(ds.FieldCount(), 4);
    QCOMPARE(ds.FieldByName(QStringLiteral("CONTENT"))->DataType(), plat::FieldType::Blob);
    QCOMPARE(ds.FieldByName(QStringLiteral("TYPE"))->Size(), 10);
}

void TestOptionsDialog::appendProposesTheSmallestFreeSeq()
{
    // With 1, 2 and 5 taken, the gap is filled first: the new row gets 3, not 6, and once that is
    // posted the next one gets 4.
    writeOptions(m_path, {{1, "String", "A", "a"}, {2, "String", "B", "b"}, {5, "Memo", "E", "e"}});
    TfmOptions dialog;
    open(dialog);
    plat::NavigatorBar *navigator = dialog.cxTVOptions()->navigator();

    navigator->click(plat::NavigatorBar::Append);
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Insert);
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("SEQ"))->AsInteger(), 3);
    dialog.cdsOptions->FieldByName(QStringLiteral("DESCRIPTION"))->SetAsString(QStringLiteral("C"));
    navigator->click(plat::NavigatorBar::Post);
    QVERIFY(m_prompts->errors.isEmpty());
    // posted rows are saved at once
    QCOMPARE(readOptions(m_path).size(), 4);
    // The new row stands last in the file, though the grid shows it before row 5.
    QCOMPARE(readOptions(m_path).last(), (OptionRow{3, "String", "C", {}}));

    navigator->click(plat::NavigatorBar::Append);
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("SEQ"))->AsInteger(), 4);
    // Takes the proposed row 4 away again, so that the grid holds just the four posted rows for
    // the check of their order.
    navigator->click(plat::NavigatorBar::Cancel);
    // shown in SEQ order
    QStringList shown;
    for (int row = 0; row < dialog.cxTVOptions()->rowCount(); ++row)
        shown << cell(dialog, row, "SEQ").data().toString();
    QCOMPARE(shown, QStringList({"1", "2", "3", "5"}));
}

void TestOptionsDialog::newRowTypeIsString()
{
    TfmOptions dialog;
    open(dialog);
    dialog.cxTVOptions()->navigator()->click(plat::NavigatorBar::Append);
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("TYPE"))->AsString(),
             QStringLiteral("String"));
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("SEQ"))->AsInteger(), 1);
    // Only SEQ and TYPE are proposed; the other fields stay null until the user fills them, and
    // posting the row like that is allowed.
    QVERIFY(dialog.cdsOptions->FieldByName(QStringLiteral("DESCRIPTION"))->IsNull());
    QVERIFY(dialog.cdsOptions->FieldByName(QStringLiteral("CONTENT"))->IsNull());
    dialog.cxTVOptions()->navigator()->click(plat::NavigatorBar::Post);
    QCOMPARE(cell(dialog, 0, "TYPE").data().toString(), QStringLiteral("String"));
    QCOMPARE(readOptions(m_path), (QList<OptionRow>{{1, "String", "", {}}}));
}

void TestOptionsDialog::postingRewritesTheFileAndClosingWritesItAgain()
{
    writeOptions(m_path, {{1, "String", "UseMainInfo", "F"}, {2, "String", "Other", "x"}});
    TfmOptions dialog;
    open(dialog);
    QAbstractItemModel *model = dialog.cxTVOptions()->tableView()->model();
    QVERIFY(model->setData(cell(dialog, 0, "CONTENT"), QStringLiteral("T\u00e9")));
    // written to the row, stored when the row is posted
    plat::Variant value;
    // The key is stored as UseMainInfo and asked for in lower case, so this also shows that the
    // lookup ignores case. The file still gives F because the row is not posted yet.
    ReadOptionValue(m_path, QStringLiteral("usemaininfo"), value);
    QCOMPARE(value.toText(), QStringLiteral("F"));
    QTest::mouseClick(dialog.cxTVOptions()->navigator()->button(plat::NavigatorBar::Post),
                      Qt::LeftButton);

    ReadOptionValue(m_path, QStringLiteral("usemaininfo"), value);
    QCOMPARE(value.toText(), QStringLiteral("T\u00e9"));
    const QList<OptionRow> afterPost = readOptions(m_path);
    // The accented letter is stored as the single ANSI byte E9, not as the two bytes C3 A9 of
    // UTF-8.
    QCOMPARE(afterPost.first().content, QByteArray("T\xe9"));

    // With the file gone, only a fresh write on closing can bring it back. Comparing file contents
    // alone would not show such a write, since nothing changed after the post.
    QVERIFY(QFile::remove(m_path));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(readOptions(m_path), afterPost);
    QVERIFY(m_prompts->errors.isEmpty());
}

void TestOptionsDialog::closingPostsAPendingChange()
{
    writeOptions(m_path, {{1, "String", "Key", "old"}});
    TfmOptions dialog;
    open(dialog);
    // Changing the data set directly leaves the row in edit mode with no cell editor open, so
    // closing has to post it by itself.
    dialog.cdsOptions->Edit();
    dialog.cdsOptions->FieldByName(QStringLiteral("CONTENT"))->SetAsString(QStringLiteral("new"));
    dialog.close(); // the system menu's close
    QVERIFY(!dialog.isVisible());
    QCOMPARE(readOptions(m_path), (QList<OptionRow>{{1, "String", "Key", "new"}}));
}

void TestOptionsDialog::deletedLastRowIsGoneAfterClosing()
{
    writeOptions(m_path, {{1, "String", "Only", "v"}});
    const QByteArray before = fileBytes(m_path);
    TfmOptions dialog;
    open(dialog);
    // The navigator asks before it deletes; this is the answer it gets.
    m_prompts->confirmAnswer = true;
    dialog.cxTVOptions()->navigator()->click(plat::NavigatorBar::Delete);
    QCOMPARE(m_prompts->confirmations, QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(dialog.cdsOptions->RecordCount(), 0);
    // a delete alone does not write the file
    QCOMPARE(fileBytes(m_path), before);
    // After the delete there is no row left and none in edit mode, yet closing still has to write
    // the file, or the deleted row would be back next time.
    dialog.accept();
    QCOMPARE(readOptions(m_path), QList<OptionRow>());
}

void TestOptionsDialog::contentEditorFollowsTheRowType_data()
{
    // Every row uses the content "12", which is valid both as a number and as text, so the
    // differences in editor and shown text come from the type alone.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("editor"); // object name; empty for no cell editor
    QTest::addColumn<QString>("shown");

    QTest::newRow("Integer") << "Integer"
                             << "cxEditRepositoryInteger"
                             << "12";
    QTest::newRow("Date") << "Date"
                          << "cxEditRepositoryDate"
                          << "12";
    QTest::newRow("String") << "String"
                            << "cxEditRepositoryString"
                            << "12";
    QTest::newRow("Memo") << "Memo"
                          << "cxEditRepositoryMemo"
                          << "12";
    QTest::newRow("Icon") << "Icon"
                          << "cxEditRepositoryBlob"
                          << "(BLOB)";
    QTest::newRow("Blob") << "Blob"
                          << "cxEditRepositoryBlob"
                          << "(BLOB)";
    // Bitmap is on the list of types that the combo box offers, but it has no cell editor, and its
    // content is shown as ordinary text.
    QTest::newRow("Bitmap") << "Bitmap"
                            << ""
                            << "12";
    QTest::newRow("lower-case blob is another type") << "blob"
                                                     << ""
                                                     << "12";
}

void TestOptionsDialog::contentEditorFollowsTheRowType()
{
    QFETCH(QString, type);
    QFETCH(QString, editor);
    QFETCH(QString, shown);
    writeOptions(m_path, {{1, type, "Key", "12"}});
    TfmOptions dialog;
    open(dialog);
    QTableView *table = dialog.cxTVOptions()->tableView();
    const QModelIndex content = cell(dialog, 0, "CONTENT");

    // what the cell shows: the text the delegate puts into the cell's style option
    class Probe : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::initStyleOption;
    };
    // initStyleOption is protected, and the using line in Probe makes it possible to name it. The
    // pointer taken that way still belongs to QStyledItemDelegate, so it can be called on the
    // grid's real delegate, and as the method is virtual, the delegate's own override runs.
    auto *delegate = static_cast<QStyledItemDelegate *>(table->itemDelegateForIndex(content));
    QStyleOptionViewItem option;
    option.initFrom(table);
    (delegate->*(&Probe::initStyleOption))(&option, content);
    QCOMPARE(option.text, shown);

    // what edits it
    table->setCurrentIndex(content);
    table->edit(content);
    if (editor.isEmpty()) {
        // no editor came up to take the focus
        QCOMPARE(QApplication::focusWidget(), table);
    } else {
        // A table view puts its cell editors into the viewport, so they are looked up there by
        // object name.
        QWidget *open = table->viewport()->findChild<QWidget *>(editor);
        QVERIFY2(open, qPrintable(editor));
        // An editor made of several widgets may hand the focus to one of its children, so either
        // place counts.
        QVERIFY(open->isAncestorOf(QApplication::focusWidget()) ||
                open == QApplication::focusWidget());
    }
}

void TestOptionsDialog::typeComboOffersTheFixedList()
{
    writeOptions(m_path, {{1, "String", "Key", "v"}});
    TfmOptions dialog;
    open(dialog);
    QTableView *table = dialog.cxTVOptions()->tableView();
    const QModelIndex type = cell(dialog, 0, "TYPE");
    table->setCurrentIndex(type);
    table->edit(type);
    auto *box = table->viewport()->findChild<QComboBox *>();
    QVERIFY(box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // Both the items and their order are fixed, and the names are spelled as the choice of the
    // content editor expects them.
    QCOMPARE(items, QStringList({"String", "Integer", "Date", "Memo", "Icon", "Bitmap", "JPG",
                                 "GIF", "Blob"}));
    QCOMPARE(box->currentText(), QStringLiteral("String"));
    box->setCurrentText(QStringLiteral("Blob"));
    table->setFocus(); // leaving the editor writes the choice into the row
    QTRY_COMPARE(type.data().toString(), QStringLiteral("Blob"));
    // The choice has reached the row but not the file, which changes only when the row is posted
    // below.
    QCOMPARE(readOptions(m_path).first().type, QStringLiteral("String"));
    QTest::mouseClick(dialog.cxTVOptions()->navigator()->button(plat::NavigatorBar::Post),
                      Qt::LeftButton);
    QCOMPARE(readOptions(m_path).first().type, QStringLiteral("Blob"));
}

void TestOptionsDialog::cellEnteredAndLeftKeepsItsValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("content");
    // Each content has a form that an editor could lose if it wrote back its own reading of an
    // untouched value: a date in another notation, "3 times" cut down to 3, or CR LF turned into
    // LF.
    QTest::newRow("date in another form") << "Date" << QByteArray("2024-01-05");
    QTest::newRow("number with text after it") << "Integer" << QByteArray("3 times");
    QTest::newRow("memo with CR LF") << "Memo" << QByteArray("one\r\ntwo");
    QTest::newRow("string with CR LF") << "String" << QByteArray("one\r\ntwo");
}

void TestOptionsDialog::cellEnteredAndLeftKeepsItsValue()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, content);
    // The second row gives the user somewhere to click, so that the first one is left with its
    // editor open. It must come through unchanged as well.
    writeOptions(m_path, {{1, type, "Key", content}, {2, "String", "Other", "x"}});
    TfmOptions dialog;
    open(dialog);
    QTableView *table = dialog.cxTVOptions()->tableView();
    table->setCurrentIndex(cell(dialog, 0, "CONTENT"));
    // F2 opens the cell's editor (and puts the row into edit mode); the user types nothing
    QTest::keyClick(table, Qt::Key_F2);
    QVERIFY(dialog.cxTVOptions()->isEditing());
    // leaving the row, then closing with the button
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(cell(dialog, 1, "DESCRIPTION")).center());
    QTRY_VERIFY(!dialog.cxTVOptions()->isEditing());
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Closing writes the file in any case, so equal rows here mean that the bytes went through
    // editor and save unchanged, not that nothing was saved.
    QCOMPARE(readOptions(m_path),
             (QList<OptionRow>{{1, type, "Key", content}, {2, "String", "Other", "x"}}));
}

void TestOptionsDialog::appendedRowLeftUntouchedIsDroppedAtClose()
{
    writeOptions(m_path, {{1, "String", "Key", "v"}});
    TfmOptions dialog;
    open(dialog);
    QTest::mouseClick(dialog.cxTVOptions()->navigator()->button(plat::NavigatorBar::Append),
                      Qt::LeftButton);
    // shown at once with its number and type, the focus in its first cell
    QCOMPARE(dialog.cxTVOptions()->rowCount(), 2);
    QCOMPARE(dialog.cxTVOptions()->focusedRowIndex(), 1);
    QCOMPARE(cell(dialog, 1, "SEQ").data().toString(), QStringLiteral("2"));
    QCOMPARE(cell(dialog, 1, "TYPE").data().toString(), QStringLiteral("String"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Closing posts a pending change, as closingPostsAPendingChange shows, but an appended row
    // that holds only its proposed values is no such change and must not reach the file.
    QCOMPARE(readOptions(m_path), (QList<OptionRow>{{1, "String", "Key", "v"}}));
}

void TestOptionsDialog::blobButtonLoadsFileBytesUnchanged()
{
    writeOptions(m_path, {{1, "String", "First", "1"}, {2, "Blob", "Picture", {}}});
    QByteArray binary;
    // All 256 byte values, followed by CR LF, a zero and FF, make 260 bytes. A text conversion, a
    // changed line end or a copy that stops at a zero would show up as a difference.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // The length is given because the text holds a zero byte, at which the array would otherwise
    // end.
    binary += QByteArray("\r\n\0\xff", 4);
    const QString source = m_dir.filePath(QStringLiteral("picture.bin"));
    {
        // The file lives in a block of its own, so it is closed and its bytes are on disk before
        // the dialog reads them.
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(binary);
    }
    // The prompt for a file name that the button brings up is answered with this path.
    m_prompts->nextFileName = source;

    TfmOptions dialog;
    open(dialog);
    QTableView *table = dialog.cxTVOptions()->tableView();
    const QModelIndex content = cell(dialog, 1, "CONTENT");
    table->setCurrentIndex(content);
    table->edit(content);
    auto *blob = table->viewport()->findChild<QWidget *>(QStringLiteral("cxEditRepositoryBlob"));
    QVERIFY(blob);
    QTest::mouseClick(blob->findChild<QToolButton *>(), Qt::LeftButton);
    QTRY_COMPARE(dialog.cdsOptions->State(), plat::DataSetState::Edit);
    // The bytes have to land in the row of the clicked cell, the second one, and not in the first
    // row of the table.
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("DESCRIPTION"))->AsString(),
             QStringLiteral("Picture"));
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("CONTENT"))->AsBytes(), binary);
    QVERIFY(m_prompts->errors.isEmpty());

    // F3 posts the row, which writes the file
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Browse);
    QVERIFY(m_prompts->errors.isEmpty());
    QCOMPARE(readOptions(m_path).at(1), (OptionRow{2, "Blob", "Picture", binary}));
    plat::Variant value;
    ReadOptionValue(m_path, QStringLiteral("Picture"), value);
    // ReadOptionValue gives text, so the bytes are expected as converted from the ANSI code page.
    QCOMPARE(value.toText(), plat::fromAnsi(binary));
}

void TestOptionsDialog::blobPromptCancelledChangesNothing()
{
    writeOptions(m_path, {{1, "Blob", "Picture", "abc"}});
    const QByteArray before = fileBytes(m_path);
    m_prompts->nextFileName.clear();
    TfmOptions dialog;
    open(dialog);
    // The button's handler is called directly, with no cell editor open. It works on the current
    // record, which is the only one here.
    dialog.cxEditRepositoryBlobPropertiesButtonClick();
    // The row must not even enter edit mode when the prompt is cancelled.
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Browse);
    QCOMPARE(fileBytes(m_path), before);
}

void TestOptionsDialog::blobFromUnreadableFileFailsAndKeepsEditing()
{
    writeOptions(m_path, {{1, "Blob", "Picture", "abc"}});
    m_prompts->nextFileName = m_dir.filePath(QStringLiteral("no-such-file.bin"));
    TfmOptions dialog;
    open(dialog);
    // Called directly, the handler lets the exception through to the test, with no event handling
    // in between to turn it into a reported error.
    QVERIFY_THROWS_EXCEPTION(plat::FileOpenError,
                             dialog.cxEditRepositoryBlobPropertiesButtonClick());
    // The row is already in edit mode when reading fails and stays there with its old content, so
    // the user can pick another file or cancel.
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Edit);
    QCOMPARE(dialog.cdsOptions->FieldByName(QStringLiteral("CONTENT"))->AsBytes(),
             QByteArray("abc"));
}

void TestOptionsDialog::functionKeys()
{
    writeOptions(m_path, {{1, "String", "Key", "v"}});
    TfmOptions dialog;
    open(dialog);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    // F3 with nothing being edited: the dataset's error, and the dialog stays
    QTest::keyClick(focus, Qt::Key_F3);
    // The size of the error list is also the base for the check after F5 below, which expects it
    // to be still one.
    QCOMPARE(m_prompts->errors.size(), 1);
    QVERIFY(dialog.isVisible());

    QTest::keyClick(focus, Qt::Key_F2);
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Edit);
    // the grid gets F2 as well and opens the cell's editor
    dialog.cdsOptions->FieldByName(QStringLiteral("CONTENT"))->SetAsString(QStringLiteral("w"));

    // F5 stores the pending change and reports nothing
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // F2 opened a cell editor that took the focus, so F5 was sent to the present focus widget and
    // not to the one kept above. It still has to reach the dialog and post the row.
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Browse);
    QCOMPARE(m_prompts->errors.size(), 1);
    QCOMPARE(readOptions(m_path).first().content, QByteArray("w"));
}

void TestOptionsDialog::damagedFileIsReportedAndLeftAlone()
{
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The XML breaks off inside the field list, so the file exists but can't be loaded.
        file.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    }
    const QByteArray before = fileBytes(m_path);
    TfmOptions dialog;
    // open() is not used here, because it waits for the table to become active, which never
    // happens with this file.
    dialog.lDBXMLFile = m_path;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(m_prompts->errors.size(), 1);
    // Asks for another paint and gives it 50 ms to happen. If opening were tried again at that
    // point, a second error would be counted.
    dialog.update();
    QTest::qWait(50);
    QCOMPARE(m_prompts->errors.size(), 1); // reported once, not at every paint
    QVERIFY(!dialog.cdsOptions->Active());
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    // Closing normally writes the file, but here the table never opened. A write would replace the
    // user's damaged file with an empty one and lose what could still be rescued from it.
    QCOMPARE(fileBytes(m_path), before);
}

void TestOptionsDialog::failedSaveKeepsTheDialogOpen()
{
    // the options folder disappears while the dialog is open
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Common")));
    // Moved into a subfolder, so that the folder can be removed without touching the temporary
    // folder itself.
    m_path = m_dir.filePath(QStringLiteral("Common/ProjectOptions"));
    writeOptions(m_path, {{1, "String", "Key", "v"}});
    TfmOptions dialog;
    open(dialog);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("Common"))).removeRecursively());

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit")), Qt::LeftButton);
    QCOMPARE(m_prompts->errors.size(), 1);
    QVERIFY(dialog.isVisible());
    // The row is still in memory after the failed save, and that is what the second click on Ok
    // can write.
    QCOMPARE(dialog.cdsOptions->RecordCount(), 1);

    // once the folder is back, Ok saves and closes
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Common")));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnCommit")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(readOptions(m_path), (QList<OptionRow>{{1, "String", "Key", "v"}}));
}

void TestOptionsDialog::escapeDoesNotClose()
{
    writeOptions(m_path, {{1, "String", "Key", "v"}});
    TfmOptions dialog;
    open(dialog);
    dialog.cdsOptions->Edit();
    // The first Escape goes to the grid while a row is being edited and cancels only that edit.
    QTest::keyClick(dialog.cxTVOptions()->tableView(), Qt::Key_Escape);
    QCOMPARE(dialog.cdsOptions->State(), plat::DataSetState::Browse); // the edit is cancelled
    QTest::keyClick(dialog.cxTVOptions()->tableView(), Qt::Key_Escape);
    // Sent to the dialog itself, where QDialog would by default take Escape as a rejection and
    // close.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
}

void TestOptionsDialog::showOptionsDialogIsModalAndSaves()
{
    bool wasModal = false;
    // Starts at -1, so that the 0 expected later proves that the lambda ran and saw an open, empty
    // table.
    int rows = -1;
    // Queued before the modal call, because the call does not return until the dialog closes. The
    // timer then fires in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfmOptions *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        wasModal = dialog->isModal() && dialog->lDBXMLFile == m_path;
        QTRY_VERIFY(dialog->cdsOptions->Active());
        rows = dialog->cdsOptions->RecordCount();
        // Clicking Ok closes the dialog and lets ShowOptionsDialog return. The table has to be
        // open first, as the wait above makes sure.
        dialog->findChild<QPushButton *>(QStringLiteral("BtnCommit"))->click();
    });
    ShowOptionsDialog(m_path);
    QVERIFY(wasModal);
    QCOMPARE(rows, 0);
    QVERIFY(QFile::exists(m_path));
    const auto left = QApplication::topLevelWidgets();
    // Hidden windows are in this list as well, so finding no TfmOptions means that the dialog was
    // destroyed and not just closed.
    QVERIFY(std::none_of(left.begin(), left.end(),
                         [](QWidget *w) { return qobject_cast<TfmOptions *>(w); }));
}

// Saves a picture of the dialog for a person to look at, when asked to through VQ_SCREENSHOT_DIR.
void TestOptionsDialog::screenshot()
{
    const QString folder = qEnvironmentVariable("VQ_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("VQ_SCREENSHOT_DIR not set");
    writeOptions(m_path, {{1, "String", "UseMainInfo", "T"},
                          {2, "Memo", "TaxList", "<?xml version=\"1.0\"?><DATAPACKET/>"},
                          {3, "Blob", "FolderWriteCheck", "0"},
                          {4, "String", "DisplayFormatQty", ",0.00;(,0.00)"}});
    TfmOptions dialog;
    open(dialog);
    dialog.cxTVOptions()->setFocusedRowIndex(1);
    // Gives the grid time to paint the newly focused row before the picture is taken.
    QTest::qWait(50);
    QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("options.png"))));
    // the memo editor of the TaxList row, dropped below its cell
    QTableView *table = dialog.cxTVOptions()->tableView();
    // Rows count from 0, so row 1 is the TaxList one, whose type Memo decides which editor opens.
    table->setCurrentIndex(cell(dialog, 1, "CONTENT"));
    table->edit(cell(dialog, 1, "CONTENT"));
    QTest::qWait(50);
    QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("options-memo.png"))));
}

QTEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
