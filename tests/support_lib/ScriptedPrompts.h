#pragma once

#include "platform/widgets/UserPrompts.h"

#include <QStringList>
#include <functional>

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
    // Runs while an information box is "open" (after the text was recorded), as the user could
    // act while it shows.
    std::function<void(const QString &text)> whileInformationShows;
    std::function<void(const QString &text)> whileErrorShows;

    void information(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultExtension, const QString &initialFolder) override;
};
