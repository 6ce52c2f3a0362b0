#pragma once

#include "platform/core/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vantora {

// A field of an exported document packet.
struct PacketField
{
    // String and Memo are 8-bit text; WideString and WideMemo are Unicode text, written as a
    // Unicode exporter writes them: every character beyond ASCII as decimal references.
    enum class Kind { String, Integer, Fixed, Date, Memo, WideString, WideMemo };
    QString name;
    Kind kind = Kind::String;
    int width = 0;    // characters of a string, precision of a fixed number
    int decimals = 0; // scale of a fixed number
};

// One document as another company's accounting system exports it: an XML data packet whose
// single header row carries the nested line rows in the field "sdsDocDetail". Values are given
// in field order; Null writes no attribute.
QByteArray writeDocumentPacket(const QList<PacketField> &headerFields,
                               const QList<plat::Variant> &header,
                               const QList<PacketField> &lineFields,
                               const QList<QList<plat::Variant>> &lines);

} // namespace vantora
