#pragma once

#include "server/ColumnType.h"

#include <QByteArray>
#include <QList>

namespace vantora {

// The rows of a query as an XML data packet (UTF-8 bytes) whose fields follow the columns' types:
// text as wide strings as wide as their longest value, integers as 32 or 64 bits as their values
// need, decimals as BCD, dates, reals and blobs. The packet is written straight from the rows;
// only a value that a field of its column would have to convert (SQLite lets a column hold other
// kinds than it declares) sends the whole packet through an in-memory dataset, whose bytes are
// the same in every other case.
QByteArray resultPacket(const QList<Column> &columns, const QList<Row> &rows);

// The packet built through an in-memory dataset, field by field, as the reference for the one
// above.
QByteArray resultPacketThroughDataSet(const QList<Column> &columns, const QList<Row> &rows);

} // namespace vantora
