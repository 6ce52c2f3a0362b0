#pragma once

#include "platform/dataset/RowStore.h"

#include <QByteArrayView>

namespace plat::detail {

// Reads an XML data packet of any origin. Fails with the packet errors (DatasetError) and never
// reads past the bytes given; the first zero byte ends the text. `fieldsWithoutMetadata` gives
// the fields of a packet that has rows but no metadata (nullptr or empty: such a packet fails).
std::unique_ptr<Store> readPacket(QByteArrayView bytes,
                                  const FieldDefs *fieldsWithoutMetadata = nullptr);

} // namespace plat::detail
