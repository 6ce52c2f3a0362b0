#pragma once

#include "platform/core/WatchedFileStamp.h"

#include <QString>
#include <memory>
#include <optional>

namespace vantora {

class CompanySession;

// The one accounting session of this program. The accounting application is one running program
// with one login, so every server object of this program works in the same session: the company
// that the login record named when the program first asked. Each call looks whether the record
// changed since the last look (one stat of the file; it is read again only when it did), so a
// logout or a login into another company takes effect at the next call, whichever server object
// it goes through. Server calls come from the window thread only.
class ProgramSession
{
public:
    static ProgramSession &instance();

    // True while the login record names this program's company and its database opens. The
    // first time it does, that company becomes this program's company.
    bool isLoggedIn();
    // The open company for one call. Fails, telling the user what to do, when nobody is logged
    // in, when the record names another company than this program's, and when the database does
    // not open.
    std::shared_ptr<CompanySession> company();
    // Forgets this program's company, as a restart of the program does: the next call takes the
    // company the login record names then. Tests start each case with it.
    void restart();

private:
    ProgramSession() = default;

    struct Bound
    {
        QString identity; // the database file, symbolic links resolved
        QString label;    // "Company name" (path), for messages
    };

    void refresh();
    void evaluate();
    void refuse(const QString &message);

    QString m_recordPath;
    // The record as it was when the answer below was worked out; cleared where the answer must be
    // worked out again at the next call (a database that did not open is tried again).
    plat::WatchedFileStamp m_recordStamp;
    std::optional<Bound> m_bound;
    std::shared_ptr<CompanySession> m_company; // open while the record names m_bound
    QString m_refusal;                         // why calls fail now; empty while they work
};

} // namespace vantora
