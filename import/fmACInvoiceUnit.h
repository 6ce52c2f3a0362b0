#pragma once

#include "import/MdiChildForm.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QAction;

namespace Ui {
class TfmACInvoice;
}

namespace plat {
class ClientDataSet;
class GridView;
class IBizApp;
class IBizObject;
class IServerDataSet;
class LookupComboBox;
} // namespace plat

// The customer and supplier document window: loads an import archive of invoices or notes with
// account lines, changes the company and tax codes, verifies the marked documents and posts them.
class TfmACInvoice : public MdiChildForm
{
    Q_OBJECT
public:
    // Created from fmMain's window-opening strings and shown at once.
    TfmACInvoice();
    ~TfmACInvoice() override;

    // --- components ---
    QFrame *PnlTop;
    QSplitter *cxSplitter;
    plat::GridView *gvMain; // master grid
    plat::GridView *gvDtl;  // line grid
    QMenu *PopupMenu1;
    QAction *MarkHighlighted1;
    QAction *ClearHighlighted1;
    QAction *MarkAll1;
    QAction *ClearAll1;
    QPushButton *btnGetFile;
    QCheckBox *cbPHDocNo;
    QCheckBox *edSelect;
    plat::LookupComboBox *edCode;
    QPushButton *btnChange;
    QPushButton *btnVerify;
    QPushButton *btnPost;
    QLineEdit *edHDRDesc;
    // Documents, and the lines of the current document (nested through sdsDocDetail). Both
    // objects live as long as the window; the master is open once the window was created.
    plat::ClientDataSet *const cdsMainDataSet;
    plat::ClientDataSet *const cdsDocDetail;

    // --- fields ---
    QString lCaption;
    QString lDocTable;
    QString lCompTable;
    QString lDesc;
    QString lTax; // tax-map column of the documents' codes: "PHTax" or "SLTax"
    std::shared_ptr<plat::IBizApp> ComServer;
    std::shared_ptr<plat::IBizObject> BizObject;
    // The business object's header and line datasets while posting.
    std::shared_ptr<plat::IServerDataSet> lMainDataSet;
    std::shared_ptr<plat::IServerDataSet> lDetailDataSet;
    // Position of the current row among all master rows during Verify.
    int i = 0;
    // The latest action; the one running is kept alive by the runner until it returns.
    std::function<void()> Prc;
    // Started when the latest action began; for the caption's elapsed-time text.
    QElapsedTimer ActionStart;

    // --- steps ---
    void Decorate();
    void ClearDocuments();
    void LoadXMLDocuments();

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

    // --- action bodies ---
    void DoGetFile(const QString &lFileName);
    void DoChangeCodes();
    void DoVerify();
    // Posts every marked document as a new document of lDocTable (ACInvoicePost.cpp).
    void DoPost();

    // True while one of this window's actions runs; a second one is then ignored.
    bool ActionRunning() const { return m_actionRunning; }

private:
    void FormCreate();
    void connectHandlers();
    void declareDataSets();
    void declareGrids();
    // Stores the action in Prc and runs it through fmMain->ShowWait, one at a time.
    void RunAction(std::function<void()> action);

    std::unique_ptr<Ui::TfmACInvoice> ui;
    bool m_actionRunning = false;
};
