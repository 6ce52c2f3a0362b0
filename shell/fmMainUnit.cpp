#include "shell/fmMainUnit.h"

#include "platform/archive/TempFolder.h"
#include "platform/automation/BizApp.h"
#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/ApplicationPaths.h"
#include "platform/system/KeyLocks.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/ActionRunner.h"
#include "shell/ApplicationEvents.h"
#include "shell/ApplicationTitle.h"
#include "shell/CompanyProfile.h"
#include "shell/DisplayFormats.h"
#include "shell/GuardedSlot.h"
#include "shell/StartUp.h"
#include "shell/TaxCodeMap.h"
#include "shell/Verification.h"
#include "support/OptionsFile.h"
#include "support/VersionInfo.h"
#include "ui_fmMain.h"
#include "ui_fmMainClientTexts.h"
#include "ui_fmMainStatusItems.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimer>

TfmMain *fmMain = nullptr;

TfmMain::TfmMain(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfmMain>()),
      uiTexts(std::make_unique<Ui::TfmMainClientTexts>()),
      uiStatus(std::make_unique<Ui::TfmMainStatusItems>())
{
    ui->setupUi(this);
    MDIClient()->setBackground(palette().button());

    // The texts lie on the MDI area's background, below every child window, and keep their
    // design places relative to the middle of the area.
    m_clientTexts = new QWidget(MDIClient()->viewport());
    uiTexts->setupUi(m_clientTexts);
    m_clientTexts->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clientTexts->lower();
    // Where the design font is substituted by a wider one, a text grows about its centre
    // rather than being cut.
    for (QLabel *label : m_clientTexts->findChildren<QLabel *>()) {
        if (label->wordWrap())
            continue;
        const int grow = label->sizeHint().width() - label->width();
        if (grow > 0)
            label->setGeometry(label->geometry().adjusted(-(grow + 1) / 2, 0, grow / 2 + 1, 0));
    }
    MDIClient()->viewport()->installEventFilter(this);
    placeClientTexts();

    auto *statusItems = new QWidget(ui->Status);
    uiStatus->setupUi(statusItems);
    ui->Status->addWidget(statusItems, 1);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    uiStatus->dxbdcWoringDatePicture->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(iconSize, iconSize));
    uiStatus->dxbdcWoringDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    uiStatus->dxbdcWoringDate->setDate(QDate::currentDate());

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, guardedSlot(this, [this] { Timer1Timer(); }));
    m_timer1->start();

    connect(ui->dxbb_About, &QAction::triggered, this,
            guardedSlot(this, [this] { dxbb_AboutClick(); }));

    AppEvent = new ApplicationEvents(this);
    connect(AppEvent, &ApplicationEvents::hintChanged, this,
            guardedSlot(this, [this](const QString &hint) { AppEventHint(hint); }));
    connect(AppEvent, &ApplicationEvents::idle, this,
            guardedSlot(this, [this] { AppEventIdle(); }));
    // Key preview: keys typed in this window's own controls pass here first.
    qApp->installEventFilter(this);

    m_runner = std::make_unique<ActionRunner>(
        [this](const QString &text) { edApplicationMessage()->setText(text); });

    plat::runGuarded([this] { FormCreate(); }, this);
}

TfmMain::~TfmMain()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (fmMain == this)
        fmMain = nullptr;
}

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

void TfmMain::ShowWait(const std::function<void()> &aMethod)
{
    m_runner->Run(aMethod);
}

void TfmMain::FormCreate()
{
    Prc = [this] {
        RunStartUp();
    };
    ShowWait(Prc);
}

void TfmMain::RunStartUp()
{
    const ProgramFolders folders =
        PrepareProgramFolders(plat::ApplicationDirPath(), plat::DocumentsFolderPath(),
                              [] { return CheckCommonFolderWritable(OptionsFileName()); });
    sOptionPath = folders.sOptionPath;
    sOthersPath = folders.sOthersPath;
    setTitleTexts();
    dxbs_Version()->setText(GetVersionText(plat::ApplicationFilePath()));
    CheckLogin();
}

void TfmMain::setTitleTexts()
{
    dxbb_About()->setText(QStringLiteral("&About %1...").arg(ApplicationTitle()));
    edApplicationMessage()->setText(ApplicationTitle());
}

void TfmMain::CheckLogin()
{
    cdsProfile = std::make_unique<plat::ClientDataSet>();
    lWorkingDate = QDate::currentDate();
    lTime = 60;
    m_timer1->start();
    m_timer1Tag = 0;
    setTitleTexts();
    try {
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

bool TfmMain::VerifyRecord(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                           const plat::Variant &lKeyValue)
{
    return ::VerifyRecord(BizApp.get(), lBizObj, lKeyField, lSQL, lKeyValue);
}

bool TfmMain::VerifyGLAcc(const QString &lGLCode)
{
    return ::VerifyGLAcc(BizApp.get(), lGLCode);
}

QString TfmMain::GetTaxCode(const QString &oCode, const QString &aType)
{
    return ::GetTaxCode(sOptionPath, oCode, aType);
}

void TfmMain::SetDisplayFormat(plat::ClientDataSet *Acds)
{
    const DisplayFormats formats = ::SetDisplayFormat(sOptionPath, *Acds);
    lDisFmtQty = formats.qty;
    lDisFmtUP = formats.unitPrice;
    lDisFmtAmt = formats.amount;
}

bool TfmMain::VerifyStock(const QString &lItemCode, const QString &lUOM)
{
    return ::VerifyStock(BizApp.get(), BizObject, lItemCode, lUOM);
}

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
    plat::userPrompts().information(this, ApplicationTitle() + QLatin1Char('\n') +
                                              GetVersionText(plat::ApplicationFilePath()));
}

void TfmMain::FormKeyPress(QChar &Key, bool shiftDown)
{
    if (Key != QChar(13))
        return;
    Key = QChar(0);
    // Posted, as a dialog-control move is: the focus moves once the key press is done.
    QMetaObject::invokeMethod(
        this, [this, shiftDown] { focusNextPrevChild(!shiftDown); }, Qt::QueuedConnection);
}

void TfmMain::Timer1Timer()
{
    ++m_timer1Tag;
    if (m_timer1Tag > lTime) {
        m_timer1->stop();
        lbWarning()->setVisible(true);
    } else {
        lbWarning()->setVisible(lbWarning()->isHidden());
    }
}

void TfmMain::AppEventHint(const QString &hint)
{
    edApplicationMessage()->setText(hint.isEmpty() ? ApplicationTitle() : hint);
}

void TfmMain::AppEventIdle()
{
    UpdateKeyLockIndicators();
}

void TfmMain::UpdateKeyLockIndicators()
{
    dxbs_NumLock()->setEnabled(plat::IsKeyToggled(plat::LockKey::NumLock));
    dxbs_CapsLock()->setEnabled(plat::IsKeyToggled(plat::LockKey::CapsLock));
}

void TfmMain::placeClientTexts()
{
    const QSize area = MDIClient()->viewport()->size();
    const QSize design = m_clientTexts->size();
    m_clientTexts->move((area.width() - design.width()) / 2, (area.height() - design.height()) / 2);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MDIClient()->viewport() && event->type() == QEvent::Resize) {
        placeClientTexts();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (!widget || widget != QApplication::focusWidget() || widget->window() != this)
            return false;
        // Only this window's own controls: a document window is a form of its own.
        for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
            if (qobject_cast<QMdiSubWindow *>(w))
                return false;
        }
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        QChar key = enter ? QChar(13) : QChar(0);
        if (!enter)
            return false;
        bool consumed = false;
        plat::runGuarded(
            [&] {
                FormKeyPress(key, keyEvent->modifiers().testFlag(Qt::ShiftModifier));
                consumed = key.isNull();
            },
            this);
        return consumed;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::mouseDoubleClickEvent(QMouseEvent *event)
{
    FormDblClick();
    QMainWindow::mouseDoubleClickEvent(event);
}
