#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressBar;

// A feedback window lives exactly as long as the action that shows it: the user cannot close
// it, neither with Escape nor from the window manager; the action frees it. While one is up, the
// application's windows repaint at a pace (plat::PaintPacer), since the action lets events
// through far more often than a screen shows frames.
class FeedbackWindow : public QDialog
{
    Q_OBJECT
public:
    FeedbackWindow();
    ~FeedbackWindow() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Stay-on-top window with one line of text, shown while a long action runs.
class WaitMessageWindow : public FeedbackWindow
{
    Q_OBJECT
public:
    WaitMessageWindow() = default;
    QString text() const { return m_text; }
    // Paints the text at once, unless the window was painted less than a screen frame ago: an
    // action that sets a text per document then pays for the frames a screen shows, not for
    // every document. A text held back is painted by the first call after the frame.
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QElapsedTimer m_lastPaint;
};

// Stay-on-top window with a progress bar, shown while a long action runs.
class ProgressWindow : public FeedbackWindow
{
    Q_OBJECT
public:
    ProgressWindow();
    QProgressBar *progressBar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};

// The windows in use, nullptr when none. The action that shows a window frees it (and clears
// the variable) when it ends or fails, e.g. through FreeWaitMessageForm / FreeProgressForm.
extern QPointer<WaitMessageWindow> WaitMessageForm;
extern QPointer<ProgressWindow> ProgressForm;

// Creates the wait window when there is none, sets its caption and shows the text; then
// processes pending events once, so the application stays responsive.
void ShowWaitMessage(const QString &caption, const QString &text);
// Creates the progress window when there is none, sets its caption and the bar's maximum and
// position; then processes pending events once.
void ShowProgressWindow(const QString &caption, int maximum, int position);
void FreeWaitMessageForm();
void FreeProgressForm();

// The window the feedback windows are centred on; when none is set, the first visible main
// window of the application, else the active window.
void SetFeedbackMainWindow(QWidget *window);
