#pragma once

#include "shell/WindowFactories.h"

#include <QList>
#include <QString>

// The document commands of the Customer, Supplier, Sales and Purchase menus: which window each
// opens and the four window-opening strings it writes first.
struct DocumentCommand
{
    QString item; // menu item component, e.g. "dxbb_PH_PI"
    WindowKind kind;
    QString lCaption;
    QString lDocTable;
    QString lCompTable;
    QString lDesc;
};

// All twenty, in menu order.
const QList<DocumentCommand> &DocumentCommands();
// The command of a menu item; fails for an unknown item.
const DocumentCommand &DocumentCommandOf(const QString &item);
