/*
 * Runs the main window: it builds the form, the status row and the background texts, starts the
 * program and routes the menu commands. The constructor wires everything first and then calls
 * FormCreate, which sends RunStartUp through the action runner; that sets the folders and titles
 * and ends in CheckLogin. A document command stores its caption and table names in members and
 * then asks the factory for a window. The checks and file helpers pass BizApp, sOptionPath and
 * sOthersPath on to free functions, so they rely on the start-up having set these.
 */
#include "shell/fmMainUnit.h"

#include "platform/archive/TempFolder.h"
#include "platform/automation/BizApp.h"
#include "platform/automation/OleRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/ApplicationPaths.h"
#include "platform/system/Browser.h"
#include "platform/system/KeyLocks.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/ActionRunner.h"
#include "shell/ApplicationEvents.h"
#include "shell/ApplicationTitle.h"
#include "shell/CompanyProfile.h"
#include "shell/DisplayFormats.h"
#include "shell/DocumentCommands.h"
#include "shell/GuardedSlot.h"
#include "shell/MenuIcons.h"
#include "shell/RunningActions.h"
#include "shell/StartUp.h"
#include "shell/TaxCodeMap.h"
#include "shell/Verification.h"
#include "shell/WindowArrangement.h"
#include "shell/WindowFactories.h"
#include "shell/WindowList.h"
#include "shell/WorkingDateFormat.h"
#include "support/OptionsFile.h"
#include "support/VersionInfo.h"
#include "support/fmAboutUnit.h"
#include "support/fmOptionsUnit.h"
#include "ui_fmMain.h"
#include "ui_fmMainClientTexts.h"
#include "ui_fmMainStatusItems.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <algorithm>

// Assigned by main only after the constructor has returned, so code that runs during the start-up
// still finds null here.
TfmMain *fmMain = nullptr;

namespace {

// The online user guide of this tool, handed to the browser by Help > Get User Guide. A public
// page, so a built-in address will do.
const char *const UserGuideUrl =
    "https://www.brenhold.example/utilities/vantora-quarn-import/user-guide";

} // namespace

// The order counts: setupUi comes before the accessors are used, the timer exists before
// CheckLogin restarts it, and the runner exists before FormCreate goes through ShowWait.
TfmMain::TfmMain(QWidget *parent)
    : QMainWindow(parent), dxBarListWindows(new TdxBarListItem(this)),
      ui(std::make_unique<Ui::TfmMain>()), uiTexts(std::make_unique<Ui::TfmMainClientTexts>()),
      uiStatus(std::make_unique<Ui::TfmMainStatusItems>())
{
    ui->setupUi(this);
    MDIClient()->setBackground(palette().button());
    // A child window that reaches past the client area can still be scrolled into view.
    MDIClient()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIClient()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The texts lie on the MDI area's background, below every child window, and keep their
    // design places relative to the middle of the area.
    m_clientTexts = new QWidget(MDIClient()->viewport());
    uiTexts->setupUi(m_clientTexts);
    // Clicks fall through to the MDI area, as if the texts were part of its background.
    m_clientTexts->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clientTexts->lower();
    // Where the design font is substituted by a wider one, a text grows about its centre
    // rather than being cut.
    for (QLabel *label : m_clientTexts->findChildren<QLabel *>()) {
        // A wrapped text can take another line instead, so its label keeps the design width.
        if (label->wordWrap())
            continue;
        const int grow = label->sizeHint().width() - label->width();
        // The label gets one pixel more than it lacks: for a shortage of 5 the left edge moves out
        // by 3 and the right edge by 3, for 4 they move by 2 and 3.
        if (grow > 0)
            label->setGeometry(label->geometry().adjusted(-(grow + 1) / 2, 0, grow / 2 + 1, 0));
    }
    MDIClient()->viewport()->installEventFilter(this);
    // The first placement is made by hand; later ones follow the resize events that the filter
    // sees.
    placeClientTexts();

    auto *statusItems = new QWidget(ui->Status);
    uiStatus->setupUi(statusItems);
    ui->Status->addWidget(statusItems, 1);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    uiStatus->dxbdcWoringDatePicture->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(iconSize, iconSize));
    uiStatus->dxbdcWoringDate->setDisplayFormat(
        WholeYearDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
    // The date signals are connected later, in connectMenus, so this does not reach
    // dxbdcWoringDateChange; CheckLogin sets lWorkingDate itself.
    uiStatus->dxbdcWoringDate->setDate(QDate::currentDate());

    m_timer1 = new QTimer(this);
    // Two ticks a second; Timer1Timer counts them to decide when the blinking ends.
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, guardedSlot(this, [this] { Timer1Timer(); }));
    m_timer1->start();

    connectMenus();
    setMenuIcons();

    AppEvent = new ApplicationEvents(this);
    connect(AppEvent, &ApplicationEvents::hintChanged, this,
            guardedSlot(this, [this](const QString &hint) { AppEventHint(hint); }));
    connect(AppEvent, &ApplicationEvents::idle, this,
            guardedSlot(this, [this] { AppEventIdle(); }));
    // Key preview: keys typed in this window's own controls pass here first.
    qApp->installEventFilter(this);

    // The runner writes its texts into the status label that also shows the hints and the
    // application title.
    m_runner = std::make_unique<ActionRunner>(
        [this](const QString &text) { edApplicationMessage()->setText(text); });

    // Guarded, because an exception leaving the constructor would undo the whole window, and main
    // has no handler for it.
    plat::runGuarded([this] { FormCreate(); }, this);
}

TfmMain::~TfmMain()
{
    // Child windows go first, without their close step, while the window list still exists.
    qDeleteAll(MDIClient()->subWindowList());
    // The date item reports the end of editing when the closing window takes its focus away.
    dxbdcWoringDate()->disconnect(this);
    // The pointer is null if the window outlives the application object.
    if (qApp)
        qApp->removeEventFilter(this);
    if (fmMain == this)
        fmMain = nullptr;
}

// This and the accessors below hide which of the three generated forms holds a control: ui the
// window itself, uiStatus the status row, uiTexts the background texts. They work only after
// setupUi of that form has run.
QMdiArea *TfmMain::MDIClient() const
{
    return ui->MDIClient;
}
QLabel *TfmMain::edApplicationMessage() const
{
    return uiStatus->edApplicationMessage;
}
QLabel *TfmMain::dxbs_CapsLock() const
{
    return uiStatus->dxbs_CapsLock;
}
QLabel *TfmMain::dxbs_NumLock() const
{
    return uiStatus->dxbs_NumLock;
}
QLabel *TfmMain::dxbs_Version() const
{
    return uiStatus->dxbs_Version;
}
QDateEdit *TfmMain::dxbdcWoringDate() const
{
    return uiStatus->dxbdcWoringDate;
}
QLabel *TfmMain::lbWarning() const
{
    return uiTexts->lbWarning;
}
QAction *TfmMain::dxbb_About() const
{
    return ui->dxbb_About;
}

// Needs m_runner, which the constructor makes just before FormCreate; an earlier call would go
// through a null pointer.
void TfmMain::ShowWait(const std::function<void()> &aMethod)
{
    m_runner->Run(aMethod);
}

void TfmMain::FormCreate()
{
    // Prc is a member, so the start-up step stays stored there after the run.
    Prc = [this] {
        RunStartUp();
    };
    ShowWait(Prc);
}

// The folders come first, because the options, tax code and temporary file methods take their
// paths from the two members set here. The login comes last, when the titles and the version are
// already on show.
void TfmMain::RunStartUp()
{
    // The write test is passed as a function, so it runs only if and when PrepareProgramFolders
    // calls it.
    const ProgramFolders folders =
        PrepareProgramFolders(plat::ApplicationDirPath(), plat::DocumentsFolderPath(),
                              [] { return CheckCommonFolderWritable(OptionsFileName()); });
    sOptionPath = folders.sOptionPath;
    sOthersPath = folders.sOthersPath;
    setTitleTexts();
    dxbs_Version()->setText(GetVersionText(plat::ApplicationFilePath()));
    CheckLogin();
}

// Run by RunStartUp and again by CheckLogin, which thereby puts the title back into the message
// line.
void TfmMain::setTitleTexts()
{
    dxbb_About()->setText(QStringLiteral("&About %1...").arg(ApplicationTitle()));
    edApplicationMessage()->setText(ApplicationTitle());
}

// Starts a session afresh: an empty profile, today as working date and a full blinking period for
// the warning. This is done before the connection is tried, so these members hold usable values
// however the login ends. Only a logged-in server gets its profile loaded and the company put into
// the window title.
void TfmMain::CheckLogin()
{
    cdsProfile = std::make_unique<plat::ClientDataSet>();
    lWorkingDate = QDate::currentDate();
    lTime = 60;
    // Starting a running timer restarts its interval; together with the counter set to 0, the
    // warning gets its whole count again.
    m_timer1->start();
    m_timer1Tag = 0;
    setTitleTexts();
    try {
        // When the creation throws, BizApp keeps what it held before, which is null at the first
        // start; the Verify checks then report the missing connection themselves.
        BizApp = plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
        if (!BizApp->IsLogin())
            return;
        LoadCompanyProfile(*BizApp, *cdsProfile);
        setWindowTitle(CompanyCaption(ApplicationTitle(), *cdsProfile));
    } catch (...) {
        // Whatever went wrong, the user is told to log in; the program starts as it is.
        plat::userPrompts().information(this, QStringLiteral("Please Login Vantora..."));
    }
}

// The leading colons pick the free function; the bare name would find this member again. Both this
// check and VerifyGLAcc use m_checkQueries, so they share one kept query object.
bool TfmMain::VerifyRecord(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                           const plat::Variant &lKeyValue)
{
    return ::VerifyRecord(m_checkQueries, BizApp, lBizObj, lKeyField, lSQL, lKeyValue);
}

bool TfmMain::VerifyGLAcc(const QString &lGLCode)
{
    return ::VerifyGLAcc(m_checkQueries, BizApp, lGLCode);
}

QString TfmMain::GetTaxCode(const QString &oCode, const QString &aType)
{
    // Made at the first lookup and then kept, so the many lookups of an import work with the same
    // map.
    if (!m_taxCodes)
        m_taxCodes = std::make_unique<TaxCodeMap>();
    return m_taxCodes->GetTaxCode(sOptionPath, oCode, aType);
}

// The three members hold the formats of the latest call, whichever dataset it was made for.
void TfmMain::SetDisplayFormat(plat::ClientDataSet *Acds)
{
    const DisplayFormats formats = ::SetDisplayFormat(sOptionPath, *Acds);
    lDisFmtQty = formats.qty;
    lDisFmtUP = formats.unitPrice;
    lDisFmtAmt = formats.amount;
}

// The ST_ITEM object lands in the member BizObject and so lives on after the check.
bool TfmMain::VerifyStock(const QString &lItemCode, const QString &lUOM)
{
    return ::VerifyStock(BizApp.get(), BizObject, lItemCode, lUOM);
}

// This and the next two methods work in sOthersPath, which RunStartUp has to set first.
void TfmMain::DelTempFile()
{
    plat::DelTempFile(sOthersPath);
}

void TfmMain::UnZipFile(const QString &lFileName)
{
    plat::UnZipFile(sOthersPath, lFileName);
}

QString TfmMain::GetXMLList(const QString &ABizObj)
{
    return plat::GetXMLList(sOthersPath, ABizObj);
}

void TfmMain::FormDblClick() {}

void TfmMain::dxbb_AboutClick()
{
    ShowAboutBox(QStringLiteral("Common/History.rtf"), this);
}

// Makes Enter move the focus to the next control, or with Shift to the previous one. Key is passed
// by reference: setting it to 0 tells eventFilter that the key is used up, and another key comes
// back unchanged.
void TfmMain::FormKeyPress(QChar &Key, bool shiftDown)
{
    if (Key != QChar(13))
        return;
    Key = QChar(0);
    // Posted, as a dialog-control move is: the focus moves once the key press is done.
    QMetaObject::invokeMethod(
        this, [this, shiftDown] { focusNextPrevChild(!shiftDown); }, Qt::QueuedConnection);
}

// Blinks the warning and finally leaves it showing. With lTime at 60 and a tick every 500 ms, it
// toggles for 60 ticks, about 30 seconds; tick 61 stops the timer and shows the label for good.
void TfmMain::Timer1Timer()
{
    ++m_timer1Tag;
    if (m_timer1Tag > lTime) {
        m_timer1->stop();
        lbWarning()->setVisible(true);
    } else {
        // isHidden tells the label's own state. isVisible is also false while a parent is hidden,
        // and the toggle would then stick.
        lbWarning()->setVisible(lbWarning()->isHidden());
    }
}

// The label is shared with the action runner, so whichever writes last is seen.
void TfmMain::AppEventHint(const QString &hint)
{
    edApplicationMessage()->setText(hint.isEmpty() ? ApplicationTitle() : hint);
}

void TfmMain::AppEventIdle()
{
    UpdateKeyLockIndicators();
}

// The key state is read anew at idle, so a lock key pressed while another program had the keyboard
// shows up as well. A label is greyed, not hidden, while its key is off.
void TfmMain::UpdateKeyLockIndicators()
{
    dxbs_NumLock()->setEnabled(plat::IsKeyToggled(plat::LockKey::NumLock));
    dxbs_CapsLock()->setEnabled(plat::IsKeyToggled(plat::LockKey::CapsLock));
}

// Centres the texts: 600 pixels of design width in an area of 1000 start at 200. In an area of 400
// they start at -100, so both sides are cut alike.
void TfmMain::placeClientTexts()
{
    const QSize area = MDIClient()->viewport()->size();
    const QSize design = m_clientTexts->size();
    m_clientTexts->move((area.width() - design.width()) / 2, (area.height() - design.height()) / 2);
}

// Serves two installations: on the MDI viewport for its resizes and on the application for the
// keys. A viewport resize arrives by both ways, which does no harm, since placing the texts twice
// gives the same position.
bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MDIClient()->viewport() && event->type() == QEvent::Resize) {
        placeClientTexts();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // One key press can be delivered to several objects, such as the window handle and the
        // parents of a control that ignores it; only the delivery to the focus widget counts, so
        // Enter acts once. window() also returns the main window for controls inside an MDI child,
        // which the walk up the parents sorts out.
        if (!widget || widget != QApplication::focusWidget() || widget->window() != this)
            return false;
        // Only this window's own controls: a document window is a form of its own.
        for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
            if (qobject_cast<QMdiSubWindow *>(w))
                return false;
        }
        // Return and the Enter key of the number pad are treated alike, as character 13.
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        QChar key = enter ? QChar(13) : QChar(0);
        if (!enter)
            return false;
        bool consumed = false;
        plat::runGuarded(
            [&] {
                FormKeyPress(key, keyEvent->modifiers().testFlag(Qt::ShiftModifier));
                // If FormKeyPress throws, this is not reached and the key goes on to the control.
                consumed = key.isNull();
            },
            this);
        return consumed;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Refuses to close while an action runs and names the first one found. Main sets WA_DeleteOnClose,
// so an accepted close also destroys the window, and a running action would lose it.
void TfmMain::closeEvent(QCloseEvent *event)
{
    if (const RunningActions::Action *running = runningActions.First()) {
        event->ignore();
        plat::userPrompts().information(
            this, QStringLiteral("\"%1\" is still %2. Exit when it has finished.")
                      .arg(running->windowName, running->activity));
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfmMain::mouseDoubleClickEvent(QMouseEvent *event)
{
    FormDblClick();
    QMainWindow::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- menus

void TfmMain::setMenuIcons()
{
    // An action without a row here gets no icon from this method.
    const std::pair<QAction *, MenuIcon> icons[] = {
        {ui->dxbb_Exit, MenuIcon::Exit},
        {ui->dxbb_About, MenuIcon::About},
        {ui->dxbb_UserGuide, MenuIcon::UserGuide},
        {ui->WindowArrange1, MenuIcon::Arrange},
        {ui->WindowCascade1, MenuIcon::Cascade},
        {ui->WindowMinimizeAll1, MenuIcon::MinimizeAll},
        {ui->WindowTileHorizontal1, MenuIcon::TileHorizontally},
        {ui->WindowTileVertical1, MenuIcon::TileVertically},
    };
    for (const auto &[action, icon] : icons)
        action->setIcon(MenuIconFor(icon));
}

// Looks among the direct children of the window only, while Menu below searches at any depth; both
// return null for an unknown name.
QAction *TfmMain::MenuAction(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TfmMain::Menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

// Handlers go through guardedSlot, because an exception must not travel out of a slot into Qt's
// event delivery.
void TfmMain::connectMenus()
{
    const auto on = [this](QAction *action, void (TfmMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                guardedSlot(this, [this, handler] { (this->*handler)(); }));
    };
    on(ui->dxbb_About, &TfmMain::dxbb_AboutClick);
    on(ui->dxbb_CloseAll, &TfmMain::dxbb_CloseAllClick);
    // Exit takes the same way as the close button, so closeEvent can refuse it too.
    connect(ui->dxbb_Exit, &QAction::triggered, this, &QWidget::close);
    on(ui->dxbb_ARIV, &TfmMain::dxbb_ARIVClick);
    on(ui->dxbb_ARDN, &TfmMain::dxbb_ARDNClick);
    on(ui->dxbb_ARCN, &TfmMain::dxbb_ARCNClick);
    on(ui->dxbb_APPI, &TfmMain::dxbb_APPIClick);
    on(ui->dxbb_APSD, &TfmMain::dxbb_APSDClick);
    on(ui->dxbb_APSC, &TfmMain::dxbb_APSCClick);
    on(ui->dxbb_SL_QT, &TfmMain::dxbb_SL_QTClick);
    on(ui->dxbb_SL_SO, &TfmMain::dxbb_SL_SOClick);
    on(ui->dxbb_SL_DO, &TfmMain::dxbb_SL_DOClick);
    on(ui->dxbb_SL_IV, &TfmMain::dxbb_SL_IVClick);
    on(ui->dxbb_SL_CS, &TfmMain::dxbb_SL_CSClick);
    on(ui->dxbb_SL_DN, &TfmMain::dxbb_SL_DNClick);
    on(ui->dxbb_SL_CN, &TfmMain::dxbb_SL_CNClick);
    on(ui->dxbb_PH_PQ, &TfmMain::dxbb_PH_PQClick);
    on(ui->dxbb_PH_PO, &TfmMain::dxbb_PH_POClick);
    on(ui->dxbb_PH_GR, &TfmMain::dxbb_PH_GRClick);
    on(ui->dxbb_PH_PI, &TfmMain::dxbb_PH_PIClick);
    on(ui->dxbb_PH_CP, &TfmMain::dxbb_PH_CPClick);
    on(ui->dxbb_PH_SD, &TfmMain::dxbb_PH_SDClick);
    on(ui->dxbb_PH_SC, &TfmMain::dxbb_PH_SCClick);
    on(ui->dxbb_Tax, &TfmMain::dxbb_TaxClick);
    on(ui->dxbb_Options, &TfmMain::dxbb_OptionsClick);
    on(ui->dxbb_UserGuide, &TfmMain::dxbb_UserGuideClick);

    QMdiArea *area = MDIClient();
    connect(ui->WindowArrange1, &QAction::triggered, this, [area] { ArrangeIcons(area); });
    connect(ui->WindowCascade1, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    connect(ui->WindowMinimizeAll1, &QAction::triggered, this, [area] { MinimizeAll(area); });
    connect(ui->WindowTileHorizontal1, &QAction::triggered, this,
            [area] { TileHorizontally(area); });
    connect(ui->WindowTileVertical1, &QAction::triggered, this, [area] { TileVertically(area); });

    // Triggered by the entries that FillWindowListMenu makes, after they have set the selected
    // position.
    on(ui->actWindowList, &TfmMain::actWindowListExecute);
    // The window list: refreshed whenever the Window menu opens.
    connect(ui->Window1, &QMenu::aboutToShow, this, guardedSlot(this, [this] {
                // The selection has to be brought up to date first, because the filling ticks the
                // entry at that position.
                dxBarListWindowsGetData();
                FillWindowListMenu();
            }));
    connect(dxBarListWindows, &TdxBarListItem::itemsChanged, this, [this] {
        UpdateWindowActions();
        // A window being destroyed is still in the area's list: look again once it is gone.
        QMetaObject::invokeMethod(this, &TfmMain::UpdateWindowActions, Qt::QueuedConnection);
    });

    // A change of the date, and the end of editing it, as the date item reports both.
    connect(dxbdcWoringDate(), &QDateTimeEdit::dateChanged, this,
            guardedSlot(this, [this] { dxbdcWoringDateChange(); }));
    connect(dxbdcWoringDate(), &QAbstractSpinBox::editingFinished, this,
            guardedSlot(this, [this] { dxbdcWoringDateChange(); }));
}

// Counts the windows in the MDI area, not the entries of the list. The two can differ for a moment
// while a window is being destroyed.
void TfmMain::UpdateWindowActions()
{
    const bool any = !MDIClient()->subWindowList().isEmpty();
    for (QAction *action : {ui->WindowArrange1, ui->WindowCascade1, ui->WindowMinimizeAll1,
                            ui->WindowTileHorizontal1, ui->WindowTileVertical1})
        action->setEnabled(any);
}

// Builds the entries anew at the end of the Window menu, one for each open window in the list,
// with the active one ticked.
void TfmMain::FillWindowListMenu()
{
    // Deleting an action also takes it out of its menu, so no old entry stays behind.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    for (int i = 0; i < dxBarListWindows->Count(); ++i) {
        auto *entry = new QAction(dxBarListWindows->Text(i), ui->Window1);
        entry->setCheckable(true);
        entry->setChecked(i == dxBarListWindows->ItemIndex());
        // The entry remembers a position, which fits because the entries are rebuilt whenever the
        // menu opens. Should the list have become shorter meanwhile, a position past its end turns
        // into -1 and actWindowListExecute does nothing.
        connect(entry, &QAction::triggered, this, guardedSlot(this, [this, i] {
                    dxBarListWindows->SetItemIndex(i);
                    ui->actWindowList->trigger();
                }));
        ui->Window1->addAction(entry);
        m_windowListActions << entry;
    }
}

void TfmMain::dxBarListWindowsGetData()
{
    QMdiSubWindow *active = MDIClient()->activeSubWindow();
    // The list holds the inner widgets, not their MDI frames, hence the step through widget().
    // Without an active window nothing is selected.
    dxBarListWindows->SetItemIndex(active ? dxBarListWindows->IndexOfObject(active->widget()) : -1);
}

// Goes from the selected position to the widget and from there to the MDI frame around it, since
// only the frame can be restored, activated and raised.
void TfmMain::actWindowListExecute()
{
    const int index = dxBarListWindows->ItemIndex();
    if (index < 0)
        return;
    QWidget *window = dxBarListWindows->Object(index);
    // The entry's guarded pointer is null when its window is already gone.
    if (!window)
        return;
    for (QMdiSubWindow *sub : MDIClient()->subWindowList()) {
        if (sub->widget() == window) {
            // A minimised window is restored first, so that choosing its entry brings up its
            // contents.
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            MDIClient()->setActiveSubWindow(sub);
            sub->raise();
            return;
        }
    }
}

// The factory function takes no arguments, so the caption, tables and description are put into
// members before it runs. The next command overwrites them: they describe the latest command, not
// every open window, and they stay changed if the creation fails.
void TfmMain::OpenDocumentWindow(const QString &item)
{
    const DocumentCommand &command = DocumentCommandOf(item);
    lCaption = command.lCaption;
    lDocTable = command.lDocTable;
    lCompTable = command.lCompTable;
    lDesc = command.lDesc;
    // The window owns itself from here on: it is freed when closed or with the main window.
    CreateWindowOfKind(command.kind);
}

// This handler and the ones down to dxbb_PH_SCClick pass on the name of their own menu item, which
// is the key DocumentCommandOf looks up. Another document type needs such a handler, its
// connection in connectMenus and a command under that name.
void TfmMain::dxbb_ARIVClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_ARIV"));
}
void TfmMain::dxbb_ARDNClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_ARDN"));
}
void TfmMain::dxbb_ARCNClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_ARCN"));
}
void TfmMain::dxbb_APPIClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_APPI"));
}
void TfmMain::dxbb_APSDClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_APSD"));
}
void TfmMain::dxbb_APSCClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_APSC"));
}
void TfmMain::dxbb_SL_QTClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_QT"));
}
void TfmMain::dxbb_SL_SOClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_SO"));
}
void TfmMain::dxbb_SL_DOClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_DO"));
}
void TfmMain::dxbb_SL_IVClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_IV"));
}
void TfmMain::dxbb_SL_CSClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_CS"));
}
void TfmMain::dxbb_SL_DNClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_DN"));
}
void TfmMain::dxbb_SL_CNClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_SL_CN"));
}
void TfmMain::dxbb_PH_PQClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_PQ"));
}
void TfmMain::dxbb_PH_POClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_PO"));
}
void TfmMain::dxbb_PH_GRClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_GR"));
}
void TfmMain::dxbb_PH_PIClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_PI"));
}
void TfmMain::dxbb_PH_CPClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_CP"));
}
void TfmMain::dxbb_PH_SDClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_SD"));
}
void TfmMain::dxbb_PH_SCClick()
{
    OpenDocumentWindow(QStringLiteral("dxbb_PH_SC"));
}

void TfmMain::dxbb_TaxClick()
{
    // Only the caption is set; the table names and the description keep the values of the latest
    // document command.
    lCaption = QStringLiteral("Maintain Tax...");
    // Frees itself when closed, like the document windows.
    CreateWindowOfKind(WindowKind::Tax);
}

void TfmMain::dxbb_OptionsClick()
{
    ShowOptionsDialog(sOptionPath, this);
}

void TfmMain::dxbb_CloseAllClick()
{
    // Child order: the active window first, as the system keeps MDI children.
    const QList<QMdiSubWindow *> stacked = MDIClient()->subWindowList(QMdiArea::StackingOrder);
    // A window whose action runs stays open and says so; its message box lets events through,
    // so the others are followed by guarded pointers.
    QList<QPointer<QMdiSubWindow>> children(stacked.rbegin(), stacked.rend());
    // The stacking order has the topmost window last and the copy is reversed, so running from its
    // end closes the topmost one last. With A, B and C stacked and C on top, the copy is C, B, A,
    // and the windows close as A, B, C.
    for (int i = int(children.size()) - 1; i >= 0; --i) {
        if (children.at(i))
            children.at(i)->close();
    }
}

void TfmMain::dxbb_UserGuideClick()
{
    // Nothing is reported when no browser takes the address.
    plat::OpenUrl(QString::fromLatin1(UserGuideUrl));
}

// Called for a change of date and again when editing ends; the second call just stores the same
// date once more.
void TfmMain::dxbdcWoringDateChange()
{
    // The box keeps the date itself; reading its text back would lose the century in locales
    // whose short format has two-digit years. A text that is no date leaves the box's date.
    const QDate date = dxbdcWoringDate()->date();
    // An invalid date leaves the working date at its last good value.
    if (date.isValid())
        lWorkingDate = date;
}
