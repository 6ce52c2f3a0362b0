/*
 * Turns two things Qt reports application-wide into signals: an event filter on the application
 * object sees status tips before their receivers do, and the event dispatcher's aboutToBlock is
 * passed on as idle.
 */
#include "shell/ApplicationEvents.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QStatusTipEvent>

ApplicationEvents::ApplicationEvents(QObject *parent) : QObject(parent)
{
    // Needs the application object first: built before it, this object would have nothing to
    // watch.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &ApplicationEvents::idle);
}

ApplicationEvents::~ApplicationEvents()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Taken here, so no window turns it into a temporary status-bar message of its own.
        emit hintChanged(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
