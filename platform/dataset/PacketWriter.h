#pragma once

#include "platform/dataset/RowStore.h"

#include <QByteArray>

namespace plat::detail {

// The one-line UTF-8 XML data packet of a store; fails with DatasetError for kinds of field that
// have no packet type and for nesting deeper than 63 levels.
QByteArray writePacket(const Store &store);

} // namespace plat::detail
