/*
 * Turns query rows into an XML data packet. Field definitions are worked out from the declared
 * columns and the values present, and then the rows are written as text behind a head taken from
 * an empty packet of the same fields. The dataset class stays the authority on the format: it
 * produces that head, and it builds the whole packet when the head has an unexpected form or a
 * value does not fit its field directly. Heads are kept per thread, keyed by the field
 * definitions.
 */
#include "server/ResultPacket.h"

#include "platform/core/Characters.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/PacketCodec.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <optional>

namespace vantora {

namespace {

using Kind = ColumnType::Kind;
using plat::FieldType;
using plat::VarType;

// Works out the field for one column. The declared type leads, but the rows can widen a text or an
// integer, and they decide the kind when none was declared. Each row must have a value at index,
// Null included.
plat::FieldDef fieldFor(const Column &column, const QList<Row> &rows, int index)
{
    Kind kind = column.type.kind;
    int width = column.type.width;
    bool wideInteger = false;
    VarType firstType = VarType::Null;
    for (const Row &row : rows) {
        const plat::Variant &v = row[index];
        if (v.isNull())
            continue;
        if (firstType == VarType::Null)
            firstType = v.type();
        // The declared width is a lower limit: a column declared with 10 that holds a text of 14
        // characters gets 14.
        if (v.type() == VarType::String)
            width = std::max(width, int(plat::characterCount(v.toText())));
        else if (v.type() == VarType::Int64) {
            const std::int64_t i = v.toInt64();
            // 2147483647 still fits the 32-bit field; a single 2147483648 makes the whole column
            // LargeInt.
            wideInteger |= i > std::numeric_limits<std::int32_t>::max() ||
                           i < std::numeric_limits<std::int32_t>::min();
        }
    }
    // Without a declared kind the first value that is not Null decides. A column of Nulls alone
    // becomes text, as does one starting with a type not listed here.
    if (kind == Kind::Unknown) {
        switch (firstType) {
        case VarType::Int64:
            kind = Kind::Integer;
            break;
        case VarType::Double:
            kind = Kind::Real;
            break;
        case VarType::Bytes:
            kind = Kind::Blob;
            break;
        default:
            kind = Kind::Text;
        }
    }
    plat::FieldDef def;
    def.name = column.name;
    switch (kind) {
    case Kind::Text:
        def.type = FieldType::WideString;
        // An empty result or one with only empty texts may leave width 0; the field gets at least
        // one character.
        def.size = std::max(width, 1);
        break;
    case Kind::Integer:
        def.type = wideInteger ? FieldType::LargeInt : FieldType::Integer;
        break;
    case Kind::Decimal:
        def.type = FieldType::BCD;
        // Size is the total number of digits and must be at least 1, and the scale may not exceed
        // it: precision 0 with scale 4 gives size 1 and scale 1.
        def.size = std::clamp(column.type.precision, 1, plat::Decimal::MaxDigits);
        def.scale = std::min(column.type.scale, def.size);
        break;
    case Kind::Date:
        def.type = FieldType::Date;
        break;
    case Kind::Real:
        def.type = FieldType::Float;
        break;
    case Kind::Blob:
    case Kind::Unknown:
        def.type = FieldType::Blob;
        break;
    }
    return def;
}

plat::FieldDefs fieldsFor(const QList<Column> &columns, const QList<Row> &rows)
{
    plat::FieldDefs defs;
    defs.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        defs.append(fieldFor(columns[i], rows, i));
    return defs;
}

QByteArray packetThroughDataSet(const plat::FieldDefs &defs, const QList<Row> &rows)
{
    plat::ClientDataSet dataSet;
    dataSet.FieldDefsList() = defs;
    dataSet.CreateDataSet();
    for (const Row &row : rows) {
        dataSet.Append();
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                dataSet.Fields(i)->SetValue(row[i]);
        dataSet.Post();
    }
    // A result is a plain table: no change log travels with it.
    dataSet.MergeChangeLog();
    return dataSet.Data();
}

// What comes before the rows in a packet of these fields, and each field's name as a row
// attribute spells it.
struct PacketHead
{
    QByteArray metadata; // up to and including <ROWDATA>
    QList<QByteArray> attributes;
};

constexpr char RowsEnd[] = "</ROWDATA></DATAPACKET>";

QByteArray signatureOf(const plat::FieldDefs &defs)
{
    QByteArray signature;
    for (const plat::FieldDef &def : defs) {
        signature.append(reinterpret_cast<const char *>(def.name.utf16()),
                         def.name.size() * qsizetype(sizeof(char16_t)));
        // The -1 marks where the name ends, so that a name and the numbers behind it do not run
        // into the next field. Type, size and scale belong to the key because the head depends on
        // them; a longer text in the rows can thus lead to another head.
        const int numbers[] = {-1, int(def.type), def.size, def.scale};
        signature.append(reinterpret_cast<const char *>(numbers), sizeof numbers);
    }
    return signature;
}

// The head is that of the same fields' packet without rows, as the dataset writes it; the heads
// of the few shapes of result a program asks for are kept.
const PacketHead *headFor(const plat::FieldDefs &defs)
{
    constexpr int MaxKept = 256;
    // Each thread has its own heads, so no lock is needed. The returned pointer is good only until
    // the next call on the same thread, which may clear or rehash the table.
    thread_local QHash<QByteArray, std::optional<PacketHead>> known;
    const QByteArray signature = signatureOf(defs);
    if (const auto found = known.constFind(signature); found != known.cend())
        return found->has_value() ? &**found : nullptr;
    // Text widths come from the data, so the number of shapes has no natural limit; a full table
    // is simply emptied and filled again.
    if (known.size() >= MaxKept)
        known.clear();
    std::optional<PacketHead> head;
    const QByteArray empty = packetThroughDataSet(defs, {});
    const QByteArray emptyRows = QByteArray("<ROWDATA>") + RowsEnd;
    // The head can be cut off only if the empty packet ends exactly as expected. Otherwise an
    // empty optional is stored, so that later calls for these fields go to the dataset without
    // trying again.
    if (empty.endsWith(emptyRows)) {
        head.emplace();
        // sizeof counts the terminating zero, hence the -1; what stays ends with the opening
        // ROWDATA tag.
        head->metadata = empty.first(empty.size() - qsizetype(sizeof RowsEnd - 1));
        for (const plat::FieldDef &def : defs) {
            QByteArray attribute;
            const QByteArray name = plat::detail::attrNameOf(def.name).toUtf8();
            plat::detail::appendEscaped(
                attribute, std::string_view(name.constData(), std::size_t(name.size())));
            head->attributes.append(attribute);
        }
    }
    const auto stored = known.insert(signature, std::move(head));
    return stored->has_value() ? &**stored : nullptr;
}

// Expects a magnitude that is not negative. 1250 has four digits; zero has none and so fits any
// size.
int digitCount(plat::Int128 magnitude)
{
    int digits = 0;
    for (; magnitude != 0; magnitude /= 10)
        ++digits;
    return digits;
}

// Writes the value of a field as the dataset would write it after storing it; false for a value
// the field would first have to convert.
bool appendValue(QByteArray &out, const plat::FieldDef &def, const plat::Variant &value)
{
    const VarType type = value.type();
    // The value's type must match the field exactly. An integer in a text column, which SQLite
    // allows, returns false and leaves the conversion to the dataset.
    switch (def.type) {
    case FieldType::WideString:
        if (type != VarType::String)
            return false;
        plat::detail::appendWide(out, value.toText());
        return true;
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (type != VarType::Int64)
            return false;
        plat::detail::appendInteger(out, value.toInt64());
        return true;
    case FieldType::BCD: {
        if (type != VarType::Decimal)
            return false;
        const plat::Decimal d = value.toDecimal();
        const plat::Int128 m = d.mantissa();
        // The scale must be equal, not just small enough: with scale 2 and size 4, 12.50 (mantissa
        // 1250) is written here, but 12.5 with scale 1 is not, nor is 123.45 with its five digits.
        if (d.scale() != def.scale || digitCount(m < 0 ? -m : m) > def.size)
            return false;
        plat::detail::appendDecimal(out, m, d.scale());
        return true;
    }
    case FieldType::Date: {
        if (type != VarType::Date)
            return false;
        const QDate date = value.toDate();
        // Only years of at most four digits are written directly.
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return false;
        plat::detail::appendDate(out, date);
        return true;
    }
    case FieldType::Float: {
        if (type != VarType::Double)
            return false;
        const double v = value.toDouble();
        // Infinities and NaN are left to the dataset.
        if (!std::isfinite(v))
            return false;
        plat::detail::appendFloat(out, v, false);
        return true;
    }
    case FieldType::Blob:
        if (type != VarType::Bytes)
            return false;
        out.append(value.toBytes().toBase64());
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray resultPacket(const QList<Column> &columns, const QList<Row> &rows)
{
    const plat::FieldDefs defs = fieldsFor(columns, rows);
    const PacketHead *head = headFor(defs);
    if (!head)
        return packetThroughDataSet(defs, rows);
    QByteArray out;
    // A rough guess of 32 bytes per field that only saves regrowing; a longer packet still fits.
    out.reserve(head->metadata.size() + 64 + rows.size() * 32 * std::max(1, int(defs.size())));
    out.append(head->metadata);
    for (const Row &row : rows) {
        out.append("<ROW");
        for (int i = 0; i < row.size(); ++i) {
            // A Null is expressed by leaving its attribute out, so a row of Nulls alone becomes an
            // empty ROW element.
            if (row[i].isNull())
                continue;
            out.append(' ');
            out.append(head->attributes[i]);
            out.append("=\"");
            // One unsuitable value discards everything written so far, including the attribute
            // just begun, and the dataset builds the packet anew from all rows.
            if (!appendValue(out, defs[i], row[i]))
                return packetThroughDataSet(defs, rows);
            out.append('"');
        }
        out.append("/>");
    }
    out.append(RowsEnd);
    return out;
}

// Takes the dataset's way for every row, with the same field definitions as resultPacket, so the
// two results can be compared.
QByteArray resultPacketThroughDataSet(const QList<Column> &columns, const QList<Row> &rows)
{
    return packetThroughDataSet(fieldsFor(columns, rows), rows);
}

} // namespace vantora
