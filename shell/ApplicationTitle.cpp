/*
 * Holds the fixed title text in one place for its callers.
 */
#include "shell/ApplicationTitle.h"

QString ApplicationTitle()
{
    return QStringLiteral("Vantora Quarn Import V5");
}
