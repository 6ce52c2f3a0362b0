#pragma once

#include <QString>
#include <QStringList>

namespace vantora {

inline constexpr char DemoCompanyName[] = "Kestrel Bay Trading Sdn Bhd";

// An empty company database at path (which must not exist yet).
void createCompany(const QString &path, const QString &companyName, const QString &remark);

// The demo company at path: customers and suppliers in several currencies and statuses, agents,
// areas, terms, projects, locations, items with units, a general-ledger chart, tax codes and a
// few documents already posted.
void createDemoCompany(const QString &path);

} // namespace vantora
