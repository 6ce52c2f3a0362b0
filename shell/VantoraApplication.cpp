/*
 * Passes each event on inside plat::runGuarded; when a handler throws, the event counts as not
 * handled, because the flag is still false.
 */
#include "shell/VantoraApplication.h"

#include "platform/widgets/UserPrompts.h"

VantoraApplication::VantoraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VantoraApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    plat::runGuarded([&] { handled = QApplication::notify(receiver, event); },
                     QApplication::activeWindow());
    return handled;
}
