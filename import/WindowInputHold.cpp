/*
 * Filters events for the whole application, because a filter on the window alone would not see
 * those sent to its child widgets. Input aimed at the window or its descendants is swallowed,
 * while other events and scroll bars pass. Once the window is destroyed, m_window is null and
 * everything passes.
 */
#include "import/WindowInputHold.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWidget>

namespace {

// A shortcut-override query passes: it changes nothing, and a shortcut of the frame (Ctrl+F4)
// still reaches the frame.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// A scroll bar only moves the view, never the current row.
bool isScrollBar(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QScrollBar *>(w))
            return true;
    }
    return false;
}

} // namespace

WindowInputHold::WindowInputHold(QWidget *window) : m_window(window)
{
    qApp->installEventFilter(this);
}

WindowInputHold::~WindowInputHold()
{
    // The application object may already be gone when a hold is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowInputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type()) || !m_window)
        return false;
    const auto *widget = qobject_cast<const QWidget *>(watched);
    if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
        return false;
    if (isScrollBar(widget))
        return false;
    // Qt offers an unaccepted key or mouse event to the parent widget, which would carry it on to
    // the frame outside the hold.
    event->accept();
    return true;
}
