#pragma once

#include "platform/core/Variant.h"
#include "shell/RunningActions.h"
#include "shell/StyleRepository.h"
#include "shell/Verification.h"

#include <QDate>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class ActionRunner;
class ApplicationEvents;
class TaxCodeMap;
class QAction;
class QDateEdit;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class TdxBarListItem;

namespace Ui {
class TfmMain;
class TfmMainClientTexts;
class TfmMainStatusItems;
} // namespace Ui

namespace plat {
class ClientDataSet;
class IBizApp;
class IBizObject;
} // namespace plat

// The main window: MDI parent of the document windows, holder of the folders and of the
// server object used for logging in and verifying, and the services the document windows call.
// The services themselves live in small units of their own; this class exposes them.
class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // --- folders, set at start-up ---
    QString sOptionPath; // options file "ProjectOptions"
    QString sOthersPath; // temporary folder for extracted archives, no trailing separator

    // --- state read and written by the menus and the document windows ---
    QDate lWorkingDate;
    QString lCaption;
    QString lDocTable;
    QString lCompTable;
    QString lDesc;
    QString lDisFmtQty;
    QString lDisFmtUP;
    QString lDisFmtAmt;

    // The open child windows, in creation order; the last entries of the Window menu.
    TdxBarListItem *const dxBarListWindows;

    // Grid style sheets: 0 customer side, 1 supplier side, 2 unused.
    const StyleRepository cxStyle;

    // The child windows' actions running now; the program does not end while one runs.
    RunningActions runningActions;

    // --- the action runner ---
    // Runs aMethod at once under the SQL-wait cursor and writes its elapsed time into the status
    // message; exceptions pass on after that.
    void ShowWait(const std::function<void()> &aMethod);

    // --- start-up ---
    void CheckLogin();

    // --- verification and tax codes (through the main window's server object) ---
    // True when <lBizObj> holds a row whose <lKeyField> equals lKeyValue, or, with lSQL given,
    // a row meeting that condition (built by the caller with quoted literals). A Null key is
    // false without asking the server.
    bool VerifyRecord(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                      const plat::Variant &lKeyValue);
    // True when lGLCode is a posting account: it has a parent, no sub-accounts, and is no DC or
    // CC special account.
    bool VerifyGLAcc(const QString &lGLCode);
    // The tax map's code for oCode found in column aType ("SLTax" or "PHTax"); oCode itself when
    // the map does not hold it. The map is the one the options file holds at the moment.
    QString GetTaxCode(const QString &oCode, const QString &aType);
    // Display formats of the options file for the dataset's Float and FMTBcd fields.
    void SetDisplayFormat(plat::ClientDataSet *Acds);
    bool VerifyStock(const QString &lItemCode, const QString &lUOM);

    // --- the temporary folder sOthersPath ---
    // Deletes the files directly inside it.
    void DelTempFile();
    // Empties it and extracts the whole archive into it.
    void UnZipFile(const QString &lFileName);
    // The XML files directly inside it, each name followed by CR LF.
    QString GetXMLList(const QString &ABizObj);

    // --- event handlers ---
    void FormCreate();
    void FormDblClick();
    // Enter moves to the next control, Shift+Enter to the previous one; the key is consumed.
    void FormKeyPress(QChar &Key, bool shiftDown);
    void Timer1Timer();
    void AppEventHint(const QString &hint);
    void AppEventIdle();
    void dxbb_AboutClick();

    // --- menu commands ---
    // Document windows: the four window-opening strings, then a new window.
    void dxbb_ARIVClick();
    void dxbb_ARDNClick();
    void dxbb_ARCNClick();
    void dxbb_APPIClick();
    void dxbb_APSDClick();
    void dxbb_APSCClick();
    void dxbb_SL_QTClick();
    void dxbb_SL_SOClick();
    void dxbb_SL_DOClick();
    void dxbb_SL_IVClick();
    void dxbb_SL_CSClick();
    void dxbb_SL_DNClick();
    void dxbb_SL_CNClick();
    void dxbb_PH_PQClick();
    void dxbb_PH_POClick();
    void dxbb_PH_GRClick();
    void dxbb_PH_PIClick();
    void dxbb_PH_CPClick();
    void dxbb_PH_SDClick();
    void dxbb_PH_SCClick();
    void dxbb_TaxClick();
    void dxbb_OptionsClick();
    // Asks every child window to close, the last in child order first.
    void dxbb_CloseAllClick();
    void dxbb_UserGuideClick();
    // Before the window list is shown: ItemIndex marks the active child window.
    void dxBarListWindowsGetData();
    // Activates the window of the entry at ItemIndex.
    void actWindowListExecute();
    void dxbdcWoringDateChange();

    // --- components other windows and tests reach ---
    // Menu item actions by component name ("dxbb_PH_PI", "WindowCascade1", ...); nullptr for none.
    QAction *MenuAction(const QString &name) const;
    QMenu *Menu(const QString &name) const;

    QMdiArea *MDIClient() const;
    QLabel *edApplicationMessage() const;
    QLabel *dxbs_CapsLock() const;
    QLabel *dxbs_NumLock() const;
    QLabel *dxbs_Version() const;
    QDateEdit *dxbdcWoringDate() const;
    QLabel *lbWarning() const;
    QAction *dxbb_About() const;
    QTimer *Timer1() const { return m_timer1; }
    int Timer1Tag() const { return m_timer1Tag; }

protected:
    // Held back while a child window's action runs: ending the program would destroy the window
    // under it, in the middle of a document.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void RunStartUp();
    void connectMenus();
    void setMenuIcons();
    void OpenDocumentWindow(const QString &item);
    void UpdateWindowActions();
    void FillWindowListMenu();
    void setTitleTexts();
    void UpdateKeyLockIndicators();
    void placeClientTexts();

    std::unique_ptr<Ui::TfmMain> ui;
    std::unique_ptr<Ui::TfmMainClientTexts> uiTexts;
    std::unique_ptr<Ui::TfmMainStatusItems> uiStatus;
    QWidget *m_clientTexts = nullptr;
    QTimer *m_timer1 = nullptr;
    int m_timer1Tag = 0;
    int lTime = 0;
    ApplicationEvents *AppEvent = nullptr;
    std::unique_ptr<ActionRunner> m_runner;
    std::function<void()> Prc;
    QList<QAction *> m_windowListActions;

    std::shared_ptr<plat::IBizApp> BizApp;
    CheckQueries m_checkQueries;
    std::shared_ptr<plat::IBizObject> BizObject;
    std::unique_ptr<plat::ClientDataSet> cdsProfile;
    std::unique_ptr<TaxCodeMap> m_taxCodes;
};

// The one main window of the run; document windows address it directly.
extern TfmMain *fmMain;
