#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Holds back the user's input to a window and every part of it for as long as it lives: clicks,
// keys, shortcuts, popup menus and drops never reach the grids, boxes and buttons, so nothing the
// user does can change the rows a running action walks. Scrolling still passes, to look around;
// the window's frame (moving, minimising) and other windows stay live.
class WindowInputHold : public QObject
{
public:
    explicit WindowInputHold(QWidget *window);
    ~WindowInputHold() override;
    WindowInputHold(const WindowInputHold &) = delete;
    WindowInputHold &operator=(const WindowInputHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
