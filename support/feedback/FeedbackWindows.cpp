/*
 * Shows a wait window and a progress window during long actions, one of each at most through the
 * Show functions, which keep them in global pointers. The first Show call creates, shows and
 * places the window; later calls update it, and each call ends by processing events. Window
 * constructors and destructors keep a shared count, so that one paint pacer lives from the first
 * window to the last. The Free functions end a window by deleting it.
 */
#include "support/feedback/FeedbackWindows.h"

#include "platform/widgets/PaintPacer.h"
#include "platform/widgets/ScreenFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <memory>

QPointer<WaitMessageWindow> WaitMessageForm;
QPointer<ProgressWindow> ProgressForm;

namespace {

constexpr int OuterWidth = 300;
constexpr int OuterHeight = 80;

// Turns null by itself when the window is destroyed, and the search in feedbackMainWindow takes
// over.
QPointer<QWidget> g_mainWindow;
// One pacer while any feedback window is up: the wait and the progress window may both be.
int g_feedbackWindows = 0;
std::unique_ptr<plat::PaintPacer> g_pacer;

QWidget *feedbackMainWindow()
{
    if (g_mainWindow)
        return g_mainWindow;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return QApplication::activeWindow();
}

// Fixed dialog frame, no system menu and no close box, above every other window, no owner.
void prepare(QDialog *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint);
    window->setModal(false);
    window->setFixedSize(OuterWidth, OuterHeight);
}

// Outer size 300 x 80 once the frame is known, centred on the main window.
void place(QDialog *window)
{
    // Must run after show(): until then the frame is not known and both rectangles are the same.
    // With a frame 2 wider and 30 higher than the client area, the client size becomes 298 x 50.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QSize border(frame.width() - client.width(), frame.height() - client.height());
    window->setFixedSize(OuterWidth - border.width(), OuterHeight - border.height());
    QRect area;
    // The active window may be the feedback window itself, which must not be centred on its own
    // position; the primary screen is used then.
    if (QWidget *main = feedbackMainWindow(); main && main != window)
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.x() + (area.width() - OuterWidth) / 2,
                     area.y() + (area.height() - OuterHeight) / 2);
}

} // namespace

FeedbackWindow::FeedbackWindow()
{
    prepare(this);
    if (g_feedbackWindows++ == 0)
        g_pacer = std::make_unique<plat::PaintPacer>();
    // the feedback itself is painted as its window decides (see WaitMessageWindow::setText)
    g_pacer->leaveAlone(this);
}

FeedbackWindow::~FeedbackWindow()
{
    if (--g_feedbackWindows == 0)
        g_pacer.reset();
}

// QDialog answers Escape with reject(), so an empty body keeps the window open.
void FeedbackWindow::reject() {}

void FeedbackWindow::closeEvent(QCloseEvent *event)
{
    // This refuses close() from the program too, which is why the Free functions delete the
    // window.
    event->ignore();
}

void WaitMessageWindow::setText(const QString &text)
{
    // Stored even when no paint follows, so the next repaint, whatever causes it, shows the latest
    // text.
    m_text = text;
    if (!m_lastPaint.isValid() || m_lastPaint.elapsed() >= plat::ScreenFrameMilliseconds)
        repaint();
}

void WaitMessageWindow::paintEvent(QPaintEvent *)
{
    // Restarted by each paint, not just those from setText; before the first one the timer is
    // invalid and setText paints at once.
    m_lastPaint.start();
    QPainter p(this);
    p.fillRect(QRect(0, 0, OuterWidth, OuterHeight), palette().color(QPalette::Window));
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(15, 15, width() - 15, height() - 15), Qt::AlignLeft | Qt::AlignTop, m_text);
}

ProgressWindow::ProgressWindow()
{
    m_bar = new QProgressBar(this);
    m_bar->setMinimum(0);
    m_bar->setMaximum(100);
    m_bar->setValue(0);
    // separate blocks, as a row of lights
    m_bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid gray; text-align: center; }"
        "QProgressBar::chunk { background-color: #3878D8; width: 8px; margin: 1px; }"));
    m_bar->setGeometry(6, 13, 280, m_bar->sizeHint().height());
}

void ShowWaitMessage(const QString &caption, const QString &text)
{
    if (!WaitMessageForm) {
        WaitMessageForm = new WaitMessageWindow;
        WaitMessageForm->show();
        place(WaitMessageForm);
    }
    WaitMessageForm->setWindowTitle(caption);
    WaitMessageForm->setText(text);
    // Handlers run in here and may even free the window, so nothing after this call may use it.
    QCoreApplication::processEvents();
}

void ShowProgressWindow(const QString &caption, int maximum, int position)
{
    if (!ProgressForm) {
        ProgressForm = new ProgressWindow;
        ProgressForm->show();
        place(ProgressForm);
    }
    ProgressForm->setWindowTitle(caption);
    QProgressBar *bar = ProgressForm->progressBar();
    // The maximum comes first because the bar ignores a value outside its range: with the old
    // maximum of 100, position 150 of 200 would be lost.
    bar->setMaximum(maximum);
    // A position of 120 with maximum 100 shows as 100. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    bar->setValue(std::clamp(position, bar->minimum(), std::max(bar->minimum(), maximum)));
    QCoreApplication::processEvents();
}

void FreeWaitMessageForm()
{
    // Without a window this deletes a null pointer, which does nothing, so a call too many does no
    // harm.
    delete WaitMessageForm.data();
    WaitMessageForm = nullptr;
}

void FreeProgressForm()
{
    delete ProgressForm.data();
    ProgressForm = nullptr;
}

void SetFeedbackMainWindow(QWidget *window)
{
    // Read only when a window is placed; one already shown does not move.
    g_mainWindow = window;
}
