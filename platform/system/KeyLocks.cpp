/*
 * Reads a lock key's state from a named Xkb indicator in builds with X11 support; any other build
 * answers false without looking.
 */
#include "platform/system/KeyLocks.h"

#include <QGuiApplication>

#if defined(VQ_HAVE_X11) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

namespace plat {

bool IsKeyToggled(LockKey key)
{
#if defined(VQ_HAVE_X11) && QT_CONFIG(xcb)
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // The display belongs to Qt's own connection: it is borrowed for the query and must not be
    // closed here.
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return false;
    // Indicators are looked up by name: their bit positions differ between keyboard maps.
    const char *name = key == LockKey::CapsLock ? "Caps Lock" : "Num Lock";
    // True asks only for an atom that already exists, so an unknown name gives None instead of
    // being created.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on == True;
#else
    (void)key;
    return false;
#endif
}

} // namespace plat
