#pragma once

#include "import/MdiChildForm.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;

namespace posting {
struct PostingTarget;
} // namespace posting

namespace plat {
class ClientDataSet;
class GridView;
class IBizApp;
class IBizObject;
class LookupComboBox;
} // namespace plat

// What the two document windows share: the same panel of buttons and boxes over a master grid
// of documents and a grid of their lines, the strings the window was opened with, the automation
// server, and the running of one action at a time. Each window brings its own tables, packet
// copy, Verify and Post.
class DocumentWindow : public MdiChildForm
{
    Q_OBJECT
public:
    ~DocumentWindow() override;

    // --- components ---
    QFrame *PnlTop = nullptr;
    QSplitter *cxSplitter = nullptr;
    plat::GridView *gvMain = nullptr; // master grid
    plat::GridView *gvDtl = nullptr;  // line grid
    QMenu *PopupMenu1 = nullptr;
    QAction *MarkHighlighted1 = nullptr;
    QAction *ClearHighlighted1 = nullptr;
    QAction *MarkAll1 = nullptr;
    QAction *ClearAll1 = nullptr;
    QPushButton *btnGetFile = nullptr;
    QCheckBox *cbPHDocNo = nullptr;
    QCheckBox *edSelect = nullptr;
    plat::LookupComboBox *edCode = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnVerify = nullptr;
    QPushButton *btnPost = nullptr;
    QLineEdit *edHDRDesc = nullptr;

    // --- fields ---
    QString lCaption;
    QString lDocTable;
    QString lCompTable;
    QString lDesc;
    QString lTax; // tax-map column of the documents' codes: "PHTax" or "SLTax"
    std::shared_ptr<plat::IBizApp> ComServer;
    std::shared_ptr<plat::IBizObject> BizObject;
    // The latest action; the one running is kept alive by the runner until it returns.
    std::function<void()> Prc;
    // Started when the latest action began; for the caption's elapsed-time text.
    QElapsedTimer ActionStart;

    // --- steps ---
    void ClearDocuments();

    // --- handlers ---
    void btnGetFileClick();
    void btnChangeClick();
    void btnVerifyClick();
    void btnPostClick();
    void MarkHighlighted1Click();
    void ClearHighlighted1Click();
    void MarkAll1Click();
    void ClearAll1Click();
    void edCodePropertiesChange();

    // --- action bodies (each window's own) ---
    virtual void DoGetFile(const QString &lFileName) = 0;
    virtual void DoChangeCodes() = 0;
    virtual void DoVerify() = 0;
    // Posts every marked document as a new document of lDocTable.
    virtual void DoPost() = 0;

    // True while one of this window's actions runs; a second one is then ignored.
    bool ActionRunning() const { return !m_activity.isEmpty(); }
    QString Activity() const override { return m_activity; }

protected:
    // Creates the documents table (owned by the window); the window opens it.
    DocumentWindow();
    plat::ClientDataSet *Documents() const { return m_documents; }

    // Takes the shared parts from the window's form.
    template <class Form> void TakeParts(Form &form)
    {
        PnlTop = form.PnlTop;
        cxSplitter = form.cxSplitter;
        gvMain = form.gvMain;
        gvDtl = form.gvDtl;
        btnGetFile = form.btnGetFile;
        cbPHDocNo = form.cbPHDocNo;
        edSelect = form.edSelect;
        edCode = form.edCode;
        btnChange = form.btnChange;
        btnVerify = form.btnVerify;
        btnPost = form.btnPost;
        edHDRDesc = form.edHDRDesc;
        MarkHighlighted1 = form.MarkHighlighted1;
        ClearHighlighted1 = form.ClearHighlighted1;
        MarkAll1 = form.MarkAll1;
        ClearAll1 = form.ClearAll1;
    }
    // The master grid's popup menu, the buttons' icons, the splitter (the line grid
    // `lineGridHeight` high) and the company box.
    void SetUpParts(int lineGridHeight);
    // Connects the buttons, the popup items and the company box to their handlers.
    void ConnectParts();
    // The first steps of creating the window: caption, fmMain's four strings, window-list
    // entry, automation server.
    void TakeOpeningStrings();
    // Colours and texts of the customer or supplier side, the data of that side, the grids'
    // style and the company box's list. The document-number box's text starts with
    // `docNoIndent`; `sideTexts` sets the window's own texts of the side, right after it.
    void DecorateSide(const QString &docNoIndent,
                      const std::function<void(bool customer)> &sideTexts = {});

    // The run of Get File: clears the documents, unpacks the archive and loads its packets
    // through `load` with the controls of the documents and of `lines` off. The closing steps
    // (first document, Verify enabled when documents were loaded, Post disabled, controls on,
    // then `moreClosingSteps`) also run when a failure ends the load.
    void LoadArchive(const QString &lFileName, plat::ClientDataSet *lines,
                     const std::function<void()> &load,
                     const std::function<void()> &moreClosingSteps = {});

    // The start of Post: the server objects for lDocTable, fetched through the window's server
    // once, before any document; BizObject takes the business object.
    posting::PostingTarget StartPosting();
    // The end of Post, once the first document is shown: the success message, then Post and
    // Verify enabled when documents are loaded.
    void FinishPosting();

private:
    // Stores the action in Prc and runs it through fmMain->ShowWait, one at a time; `activity`
    // says what it does ("posting documents"). Until it has ended, including the message box
    // that reports its failure, the window cannot be closed and holds back the user's input.
    void RunAction(const QString &activity, std::function<void()> action);

    plat::ClientDataSet *const m_documents;
    QString m_activity;
};
