#include "platform/widgets/PaintPacer.h"

#include "platform/widgets/ScreenFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace plat {

namespace {

constexpr qint64 NanosecondsPerMillisecond = 1000 * 1000;
// Nine times a repaint's own time between two repaints: painting takes a tenth of the time, and
// a window behind the work's progress still moves several times a second.
constexpr qint64 PauseToPaint = 9;

} // namespace

PaintPacer::PaintPacer()
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, [this] { askHeldWindows(true); });
    QCoreApplication::instance()->installEventFilter(this);
}

PaintPacer::~PaintPacer()
{
    // A pacer left to the end of the program may outlive the application object.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
        askHeldWindows(false);
    }
}

void PaintPacer::leaveAlone(QWidget *window)
{
    std::erase_if(m_leftAlone, [](const QPointer<QWidget> &w) { return w.isNull(); });
    m_leftAlone.emplace_back(window);
}

PaintPacer::Window &PaintPacer::windowOf(QWidget *widget)
{
    std::erase_if(m_windows, [](const Window &w) { return w.widget.isNull(); });
    for (Window &w : m_windows) {
        if (w.widget == widget)
            return w;
    }
    m_windows.push_back(Window{widget, {}, 0, false});
    return m_windows.back();
}

qint64 PaintPacer::pauseNanoseconds(const Window &window)
{
    if (!window.sincePaint.isValid())
        return 0;
    const qint64 pause = std::max(ScreenFrameMilliseconds * NanosecondsPerMillisecond,
                                  PauseToPaint * window.paintNanoseconds);
    return pause - window.sincePaint.nsecsElapsed();
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() ||
        std::find(m_leftAlone.begin(), m_leftAlone.end(), widget) != m_leftAlone.end())
        return false;
    Window &window = windowOf(widget);
    if (pauseNanoseconds(window) > 0) {
        // Qt asks once until it is answered: the request is asked again when it is due.
        window.held = true;
        askAgainWhenDue();
        return true;
    }
    paint(window, event);
    return true;
}

void PaintPacer::paint(Window &window, QEvent *request)
{
    const QPointer<QWidget> widget = window.widget;
    QElapsedTimer clock;
    clock.start();
    window.held = false;
    // Answered here rather than let through, so that the repaint's own time is known.
    static_cast<QObject *>(widget.data())->event(request);
    // The repaint may have closed the window, and with it the entry.
    for (Window &w : m_windows) {
        if (w.widget == widget && widget) {
            w.paintNanoseconds = clock.nsecsElapsed();
            w.sincePaint.start();
        }
    }
}

void PaintPacer::askAgainWhenDue()
{
    qint64 soonest = -1;
    for (const Window &w : m_windows) {
        if (w.held && w.widget) {
            const qint64 pause = std::max<qint64>(0, pauseNanoseconds(w));
            soonest = soonest < 0 ? pause : std::min(soonest, pause);
        }
    }
    if (soonest < 0)
        return;
    const int ms = int((soonest + NanosecondsPerMillisecond - 1) / NanosecondsPerMillisecond);
    if (!m_due.isActive() || m_due.remainingTime() > ms)
        m_due.start(ms);
}

void PaintPacer::askHeldWindows(bool onlyDue)
{
    for (Window &w : m_windows) {
        if (!w.held || !w.widget || (onlyDue && pauseNanoseconds(w) > 0))
            continue;
        w.held = false;
        QCoreApplication::postEvent(w.widget, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    }
    if (onlyDue)
        askAgainWhenDue();
}

} // namespace plat
