#pragma once

#include <QString>
#include <functional>

// Runs the main window's actions: the start-up and every button of the document windows.
// An action runs at once under the SQL-wait cursor; afterwards its elapsed time is reported.
class ActionRunner
{
public:
    using StatusWriter = std::function<void(const QString &)>;

    explicit ActionRunner(StatusWriter writeStatus);

    // Runs aMethod synchronously. Whatever it throws passes on unchanged, after the cursor has
    // been put back and the elapsed time written. Calls nest: an inner call finds the wait
    // cursor already shown and leaves it to the outermost call to restore.
    void Run(const std::function<void()> &aMethod) const;

    // "[Elapsed Time: hh:nn:ss:zzz ]" with the locale's time separator in place of the colons.
    static QString ElapsedTimeMessage(qint64 milliseconds, const QString &timeSeparator);
    // The system's time separator (":" when its time format names none).
    static QString SystemTimeSeparator();

private:
    StatusWriter m_writeStatus;
};
