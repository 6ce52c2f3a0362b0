#pragma once

#include <QString>
#include <QStringList>

namespace vantora {

// Sample import archives as another company ("Brightwater Supplies") exports them: one
// document packet per document, for a purchase invoice, a sales order, a customer invoice and a
// supplier invoice import. Their codes partly match the demo company, so that verification
// meets both passes and failures. Entries are stored, deflated and LZMA-compressed in turn.
// Returns the archive paths written into folder.
QStringList writeDemoArchives(const QString &folder);

} // namespace vantora
