/*
 * Stands in for the program's dialogs by registering itself with the platform, so prompts return
 * at once with answers the test has set beforehand.
 */
#include "ScriptedPrompts.h"

ScriptedPrompts::ScriptedPrompts()
{
    plat::setUserPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    plat::setUserPrompts(nullptr);
}

void ScriptedPrompts::information(QWidget *, const QString &text)
{
    informations << text;
    if (whileInformationShows)
        whileInformationShows(text);
}

void ScriptedPrompts::error(QWidget *, const QString &text)
{
    errors << text;
    if (whileErrorShows)
        whileErrorShows(text);
}

bool ScriptedPrompts::confirm(QWidget *, const QString &text)
{
    confirmations << text;
    return confirmAnswer;
}

// Ignores title, filter and folder, and gives the same name on every call until the test changes
// it.
QString ScriptedPrompts::openFileName(QWidget *, const QString &, const QString &, const QString &,
                                      const QString &)
{
    return nextFileName;
}
