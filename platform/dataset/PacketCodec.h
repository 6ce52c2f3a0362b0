#pragma once

#include "platform/dataset/FieldDef.h"
#include "platform/dataset/RecordLayout.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace plat::detail {

// --- packet types ---

// The `fieldtype` of a kind of field; nullptr for kinds that have none.
const char *packetTypeName(FieldType type);
// The subtype written for a field: its own when it has one, else the kind's.
QString subtypeFor(const FieldDef &def);
// The kind of field of a `fieldtype` (matched without regard to case) and subtype; nullopt for a
// name that is no packet type.
std::optional<FieldType> typeFromPacket(std::string_view fieldtype, QStringView subtype);
// `attrname`: the name with blanks and !#$%()*? replaced by '_'.
QString attrNameOf(const QString &name);

// --- writing values (Table 5 escaping, Table 4 texts) ---

void appendEscaped(QByteArray &out, std::string_view ascii);
void appendAnsiAsUtf8(QByteArray &out, QByteArrayView ansi);
void appendWide(QByteArray &out, QStringView text);
// The value text of a field of a packed row (which must hold a value).
void appendValue(QByteArray &out, const FieldSlot &slot, const char *row);
void appendInteger(QByteArray &out, std::int64_t value);
// "yyyymmdd"
void appendDate(QByteArray &out, const QDate &date);
// All the decimals of the scale, at least one digit before the point.
void appendDecimal(QByteArray &out, Int128 mantissa, int scale);
// General notation with 16 significant digits (8 for a single).
void appendFloat(QByteArray &out, double value, bool single);

// --- reading values ---

// Reads an attribute's raw (escaped) bytes into a field of the builder; `utf8` tells the
// packet's encoding.
void readValue(RowBuilder &builder, int field, const FieldSlot &slot, std::string_view raw,
               bool utf8, std::string &scratch);
// Unescaped text of an attribute value, decoded from the packet's encoding.
QString decodeText(std::string_view raw, bool utf8);
// Integer text as Table 4 reads it; nullopt for NULL.
std::optional<std::int64_t> parseIntegerText(std::string_view text);

} // namespace plat::detail
