#pragma once

#include "platform/widgets/UserPrompts.h"

#include <QStringList>

// Answers message boxes and file prompts in tests, and records what was shown.
// Installs itself on construction and restores Qt's dialogs when destroyed.
class ScriptedPrompts final : public plat::UserPrompts
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    QStringList informations;
    QStringList errors;
    QStringList confirmations;
    bool confirmAnswer = true;
    QString nextFileName; // empty: the prompt is cancelled

    void information(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultExtension, const QString &initialFolder) override;
};
