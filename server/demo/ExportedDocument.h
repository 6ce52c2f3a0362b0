#pragma once

#include "server/demo/DocumentPacket.h"

#include <QList>
#include <QStringList>

namespace vantora {

// The document packets another company's system exports, described once: every header and line
// field of a stock document (sales and purchase) and of an account document (customer and
// supplier), in the order the exporter writes them, with kind and size. A full export writes every
// field; the standard export writes the fields most exports carry, in the same order.
enum class ExportScope { Standard, Full };

QList<PacketField> StockHeaderFields(ExportScope scope = ExportScope::Standard);
QList<PacketField> StockLineFields(ExportScope scope = ExportScope::Standard);
QList<PacketField> AccountHeaderFields();
QList<PacketField> AccountLineFields();

// The named fields of a description, in the order named, for an exporter that writes fewer.
// An unknown name is a mistake of the caller and fails.
QList<PacketField> PacketFieldsNamed(const QList<PacketField> &fields, const QStringList &names);

// The fields as a Unicode exporter writes them: its text fields are wide.
QList<PacketField> Widened(QList<PacketField> fields);

} // namespace vantora
