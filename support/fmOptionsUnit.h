#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class fmOptions;
}
namespace plat {
class ClientDataSet;
class GridView;
} // namespace plat

// Editor of the options file: one grid row per option, rows added, edited and deleted with the
// navigator, a file's bytes loaded into an option's value. Every posted row rewrites the file.
class TfmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOptions(QWidget *parent = nullptr);
    ~TfmOptions() override;

    // Full path of the options file being edited; set before the dialog is shown.
    QString lDBXMLFile;
    plat::ClientDataSet *const cdsOptions;

    plat::GridView *cxTVOptions() const;

    // Opens the table when it is not open: loads the file, or creates an empty table and saves
    // it at once when no file exists.
    void FormPaint();
    // Hands an open cell's value to its row, posts a changed row (cancels an unchanged one) and
    // writes the file once more; false when the cell's value could not be taken.
    bool FormClose();
    // F2 edits the current row, F3 posts it, F5 posts a pending change.
    void FormKeyDown(int key);
    // Asks for a file and loads its bytes, unchanged, into the current row's CONTENT; the row
    // stays in edit mode.
    void cxEditRepositoryBlobPropertiesButtonClick();

    // The kinds of value offered for TYPE, in the order of the list.
    static QStringList OptionTypes();

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void defineTable();
    void applyFieldSettings();
    void defineGrid();
    void cdsOptionsBeforeInsert();
    void cdsOptionsNewRecord();
    void cdsOptionsAfterPost();

    std::unique_ptr<Ui::fmOptions> ui;
    bool m_openTried = false;
};

// Shows the options dialog modally over the options file at that path; the dialog is freed when
// it closes. Centred on the parent (the active window when none is given).
void ShowOptionsDialog(const QString &path, QWidget *parent = nullptr);
