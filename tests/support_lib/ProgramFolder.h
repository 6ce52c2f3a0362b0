#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private copy of the program's folder for one test: Common/ (the shipped options file and
// history) and Temp/ beside a pretended executable, and a home folder of its own. The start-up
// then reads and rewrites this copy instead of the shared one beside the test executables, so
// test programs running side by side never see each other's options, and nothing lands in the
// real home folder. Restores the real paths when destroyed.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString optionsPath() const { return m_dir.filePath(QStringLiteral("Common/ProjectOptions")); }
    QString homePath() const { return m_dir.filePath(QStringLiteral("home")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
};
