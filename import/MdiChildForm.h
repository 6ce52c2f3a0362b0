#pragma once

#include <QString>
#include <QWidget>

class QMdiSubWindow;

// What the program's child windows share: each is a form inside an MDI sub-window of the main
// window's client area, captioned from fmMain->lCaption, listed in the main window's window
// list for as long as it lives, freed when closed, and fitted to the client area instead of
// being maximised.
class MdiChildForm : public QWidget
{
    Q_OBJECT
public:
    // What closing does with the window (the close step may change it).
    enum class CloseAction { None, Hide, Free, Minimize };

    // A system command as the window receives it: the command type and the result.
    struct SysCommandMessage
    {
        unsigned CmdType = 0;
        long Result = 0;
    };
    static constexpr unsigned SC_MINIMIZE = 0xF020;
    static constexpr unsigned SC_MAXIMIZE = 0xF030;
    static constexpr unsigned SC_CLOSE = 0xF060;
    static constexpr unsigned SC_RESTORE = 0xF120;

    // Creates the sub-window in fmMain's client area (owned by it). The derived window's create
    // step captions it and adds its window-list entry; ShowChild() shows it.
    MdiChildForm();
    // Removes the window-list entry (FormDestroy).
    ~MdiChildForm() override;

    QMdiSubWindow *subWindow() const { return m_subWindow; }
    // The caption shown in the sub-window's title bar.
    QString Caption() const;
    void SetCaption(const QString &caption);

    // The maximise handling: the window is fitted to the client area of the main window's MDI
    // client and never enters the maximised state. Other commands take the standard way.
    void HandleSysCommand(SysCommandMessage &Message);
    // Changes of bounds made by HandleSysCommand over the window's life, modulo 5.
    int FCount() const { return m_fCount; }

    // Asks the window to close, exactly as its close box does.
    bool Close();

    // What the window's running action is doing ("posting documents"); empty while none runs.
    // A window that is busy cannot be closed: its tables are in use.
    virtual QString Activity() const { return {}; }
    // The window's caption at creation, as its window-list entry shows it.
    QString ListCaption() const { return m_listCaption; }

protected:
    // Adds the entry "caption at this moment" -> this window to fmMain's window list.
    void AddWindowListEntry();
    void ShowChild();
    // The close step; the default frees the window.
    virtual void FormClose(CloseAction &Action);
    void FormDestroy();

    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    class SubWindow;
    void DefaultSysCommand(unsigned command);

    QMdiSubWindow *m_subWindow = nullptr;
    int m_fCount = 0;
    bool m_listed = false;
    QString m_listCaption;
};
