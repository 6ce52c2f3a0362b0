#include "import/MdiChildForm.h"

#include "platform/widgets/Mnemonics.h"
#include "platform/widgets/UserPrompts.h"
#include "shell/WindowList.h"
#include "shell/fmMainUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace {

// A system command posted to the window itself.
class SysCommandEvent : public QEvent
{
public:
    static QEvent::Type eventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    explicit SysCommandEvent(unsigned command) : QEvent(eventType()), command(command) {}
    unsigned command;
};

} // namespace

// The sub-window turns every maximise (button, title-bar double click, system menu) into the
// form's maximise command before the sub-window enters the maximised state.
class MdiChildForm::SubWindow : public QMdiSubWindow
{
public:
    explicit SubWindow(MdiChildForm *form) : m_form(form) {}

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *change = static_cast<QWindowStateChangeEvent *>(event);
            if (!change->isOverride() && !(change->oldState() & Qt::WindowMaximized) &&
                (windowState() & Qt::WindowMaximized)) {
                overrideWindowState(change->oldState());
                SysCommandMessage message{SC_MAXIMIZE, 0};
                plat::runGuarded([&] { m_form->HandleSysCommand(message); }, m_form);
                return;
            }
        }
        QMdiSubWindow::changeEvent(event);
    }

private:
    MdiChildForm *m_form;
};

// A child window's own buttons come before the main window's menu bar with the same letter
// (Alt+P presses "&Post To A/c", not the "&Purchase" menu). The key is seen where it is first
// delivered, at the widget with the focus, before that widget (a line edit would type the
// letter) or the menu's shortcut can take it.
class ChildMnemonics : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        // once per key: at the widget with the focus in its window, where the key comes first
        auto *focus = static_cast<QWidget *>(watched);
        if (focus != focus->window()->focusWidget())
            return false;
        for (QWidget *w = focus; w; w = w->parentWidget()) {
            auto *form = qobject_cast<MdiChildForm *>(w);
            if (!form)
                continue;
            auto *key = static_cast<QKeyEvent *>(event);
            QAbstractButton *button = plat::MnemonicButton(form, *key);
            if (!button)
                return false;
            plat::ClickOnNextKeyPress(focus, button, key->key());
            event->accept();
            return true;
        }
        return false;
    }
};

MdiChildForm::MdiChildForm() : QWidget(nullptr)
{
    // one for the program, living as long as the application
    static const ChildMnemonics *const mnemonics = [] {
        auto *filter = new ChildMnemonics(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(mnemonics);
    auto *sub = new SubWindow(this);
    sub->setWidget(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_subWindow = sub;
    fmMain->MDIClient()->addSubWindow(sub);
}

MdiChildForm::~MdiChildForm()
{
    FormDestroy();
}

QString MdiChildForm::Caption() const
{
    return windowTitle();
}

void MdiChildForm::SetCaption(const QString &caption)
{
    // The sub-window's title bar follows the form's title.
    setWindowTitle(caption);
    m_subWindow->setWindowTitle(caption);
}

void MdiChildForm::AddWindowListEntry()
{
    m_listCaption = Caption();
    fmMain->dxBarListWindows->AddObject(m_listCaption, this);
    m_listed = true;
}

void MdiChildForm::ShowChild()
{
    // Never smaller than the form's controls need: a tight client area scrolls instead of
    // pushing the controls into each other.
    m_subWindow->setMinimumSize(m_subWindow->minimumSizeHint());
    // The designed size, cut to the client area where that is smaller (once the area is shown
    // and so has its size).
    const QMargins frame = m_subWindow->contentsMargins();
    QSize fitted = size().grownBy(frame);
    const QRect client = fmMain->MDIClient()->viewport()->rect();
    if (fmMain->MDIClient()->isVisible())
        fitted = fitted.boundedTo(client.size());
    m_subWindow->resize(fitted.expandedTo(m_subWindow->minimumSize()));
    m_subWindow->show();
    if (!fmMain->MDIClient()->isVisible())
        return;
    // The area places a new window where it overlaps the others least, but by its size before
    // it was fitted: move it back inside the client area where it spills over.
    const QRect placed = m_subWindow->geometry();
    const int left = std::max(0, std::min(placed.left(), client.width() - placed.width()));
    const int top = std::max(0, std::min(placed.top(), client.height() - placed.height()));
    m_subWindow->move(left, top);
}

void MdiChildForm::FormDestroy()
{
    // The main window removes its children before its own parts go.
    if (m_listed && fmMain && fmMain->dxBarListWindows) {
        TdxBarListItem *list = fmMain->dxBarListWindows;
        list->Delete(list->IndexOfObject(this));
    }
    m_listed = false;
}

void MdiChildForm::FormClose(CloseAction &Action)
{
    Action = CloseAction::Free;
}

bool MdiChildForm::Close()
{
    return m_subWindow->close();
}

void MdiChildForm::closeEvent(QCloseEvent *event)
{
    // Held back while an action runs: it works on this window's tables until it returns.
    if (const QString activity = Activity(); !activity.isEmpty()) {
        event->ignore();
        plat::userPrompts().information(
            this, QStringLiteral("\"%1\" is still %2. Close it when it has finished.")
                      .arg(ListCaption(), activity));
        return;
    }
    // An MDI child is minimised on closing unless its close step says otherwise.
    CloseAction action = CloseAction::Minimize;
    bool failed = true;
    plat::runGuarded(
        [&] {
            FormClose(action);
            failed = false;
        },
        this);
    if (failed) {
        event->ignore();
        return;
    }
    switch (action) {
    case CloseAction::Free:
        event->accept();
        return;
    case CloseAction::Minimize:
        event->ignore();
        m_subWindow->showMinimized();
        return;
    case CloseAction::Hide:
        event->ignore();
        m_subWindow->hide();
        return;
    case CloseAction::None:
        event->ignore();
        return;
    }
}

void MdiChildForm::HandleSysCommand(SysCommandMessage &Message)
{
    if ((Message.CmdType & 0xFFF0) != SC_MAXIMIZE) {
        DefaultSysCommand(Message.CmdType & 0xFFF0);
        return;
    }
    Message.Result = 0;
    const QRect client(QPoint(0, 0), fmMain->MDIClient()->viewport()->size());
    if (m_subWindow->geometry() == client)
        return;
    m_subWindow->setGeometry(client);
    m_fCount = (m_fCount + 1) % 5;
    // Fitted again once pending events are through: the client area may gain or lose its
    // scroll bars meanwhile. Every fifth change ends the chain.
    if (m_fCount != 0)
        QCoreApplication::postEvent(this, new SysCommandEvent(SC_MAXIMIZE));
}

void MdiChildForm::DefaultSysCommand(unsigned command)
{
    switch (command) {
    case SC_MINIMIZE:
        m_subWindow->showMinimized();
        break;
    case SC_RESTORE:
        m_subWindow->showNormal();
        break;
    case SC_CLOSE:
        Close();
        break;
    default:
        break;
    }
}

bool MdiChildForm::event(QEvent *event)
{
    if (event->type() == SysCommandEvent::eventType()) {
        SysCommandMessage message{static_cast<SysCommandEvent *>(event)->command, 0};
        plat::runGuarded([&] { HandleSysCommand(message); }, this);
        return true;
    }
    return QWidget::event(event);
}
