#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plat {

// The one seam through which message boxes and the file-open prompt are shown, so that tests
// can answer them without a person (see setUserPrompts).
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;
    // Information box with an OK button.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // The application's default error box.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // File-open prompt; filter in the form "Zip files (*.zip)|*.ZIP". Empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultExtension, const QString &initialFolder) = 0;
};

// The prompts in use: Qt's dialogs unless a test installed its own.
UserPrompts &userPrompts();
// Installs prompts (not owned); nullptr restores Qt's dialogs.
void setUserPrompts(UserPrompts *prompts);

// Runs an event handler's work; an exception that leaves it is shown in the application's
// default error box and the program runs on.
void runGuarded(const std::function<void()> &work, QWidget *parent = nullptr);

} // namespace plat
