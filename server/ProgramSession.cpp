#include "server/ProgramSession.h"

#include "platform/automation/AutomationError.h"
#include "server/CompanySession.h"
#include "server/LoginRecord.h"

#include <QDir>
#include <QFileInfo>

namespace vantora {

namespace {

QString identityOf(const QString &database)
{
    const QFileInfo info(database);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The company's name and path; its path alone when the profile cannot be read.
QString labelOf(const CompanySession &company)
{
    try {
        return QStringLiteral("\"%1\" (%2)").arg(company.companyName(), company.path());
    } catch (const plat::AutomationError &) {
        return company.path();
    }
}

// The other company's name, when its database opens; its path in any case.
QString labelOfOther(const QString &database)
{
    std::unique_ptr<CompanySession> other;
    try {
        other = std::make_unique<CompanySession>(database);
    } catch (const plat::AutomationError &) {
        return database;
    }
    return labelOf(*other);
}

} // namespace

ProgramSession &ProgramSession::instance()
{
    static ProgramSession session;
    return session;
}

bool ProgramSession::isLoggedIn()
{
    refresh();
    return m_refusal.isEmpty();
}

std::shared_ptr<CompanySession> ProgramSession::company()
{
    refresh();
    if (!m_refusal.isEmpty())
        throw plat::AutomationError(m_refusal);
    return m_company;
}

void ProgramSession::restart()
{
    *this = ProgramSession();
}

void ProgramSession::refresh()
{
    if (m_recordPath.isEmpty())
        m_recordPath = LoginRecord::filePath();
    if (m_recordStamp.unchanged(m_recordPath))
        return;
    // The stamp is taken before the record is read: a change after this look shows at the next.
    m_recordStamp.take(m_recordPath);
    evaluate();
}

void ProgramSession::evaluate()
{
    std::optional<LoginRecord> record;
    try {
        record = LoginRecord::read(m_recordPath);
    } catch (const plat::AutomationError &e) {
        refuse(e.Message());
        return;
    }
    if (!record) {
        refuse(QStringLiteral("Nobody is logged in to Vantora Books; log in first (vantora-books "
                              "login DB --user NAME)"));
        return;
    }
    const QString identity = identityOf(record->database);
    if (m_bound && identity != m_bound->identity) {
        refuse(QStringLiteral("Vantora Books is now logged into %1, not into %2 that this program "
                              "works with; log back into that company or restart the program")
                   .arg(labelOfOther(record->database), m_bound->label));
        return;
    }
    if (!m_company) {
        try {
            auto company = std::make_shared<CompanySession>(record->database);
            company->addMissingIndexes();
            m_company = std::move(company);
        } catch (const plat::AutomationError &e) {
            m_refusal = e.Message();
            m_recordStamp.clear();
            return;
        }
    }
    if (!m_bound)
        m_bound = Bound{identity, labelOf(*m_company)};
    m_refusal.clear();
}

void ProgramSession::refuse(const QString &message)
{
    // Nothing of this program's company stays open while the login is elsewhere.
    m_company.reset();
    m_refusal = message;
}

} // namespace vantora
