#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class QWidget;

namespace plat {

// While it lives, the application's windows are repainted at most once a screen frame and for at
// most a tenth of the time, however often the work that runs lets events through. A long action
// that processes events at every document would otherwise repaint its windows at every document,
// and a window full of grids takes longer to paint than a document takes to store. Input, timers
// and every other event are processed as before; only the windows' queued repaints wait, and what
// they held back is painted when the pacer goes. A window the system asks to show again (an
// expose) is painted at once.
class PaintPacer : public QObject
{
public:
    PaintPacer();
    ~PaintPacer() override;
    PaintPacer(const PaintPacer &) = delete;
    PaintPacer &operator=(const PaintPacer &) = delete;

    // A window that paces itself, such as the work's own feedback, is repainted when it asks.
    void leaveAlone(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Window
    {
        QPointer<QWidget> widget;
        QElapsedTimer sincePaint; // since its last repaint ended
        qint64 paintNanoseconds = 0;
        bool held = false;
    };

    Window &windowOf(QWidget *widget);
    static qint64 pauseNanoseconds(const Window &window);
    void paint(Window &window, QEvent *request);
    void askAgainWhenDue();
    void askHeldWindows(bool onlyDue);

    std::vector<Window> m_windows;
    std::vector<QPointer<QWidget>> m_leftAlone;
    QTimer m_due;
};

} // namespace plat
