/*
 * Names the field types and sorts them into string, blob and numeric groups. The three groups do
 * not overlap, and some types, such as Boolean, the date and time types, Bytes and DataSet, are in
 * none of them. The functions keep no state.
 */
#include "platform/dataset/FieldType.h"

namespace plat {

// Gives the enumerator's own name, which is not the packet's spelling: AutoInc is "AutoInc" here,
// while its packet subtype is "Autoinc".
QString fieldTypeName(FieldType type)
{
    // There is no default label, so a compiler that checks switches over enums can point out an
    // enumerator that was added without a name.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::FixedChar:
        return QStringLiteral("FixedChar");
    case FieldType::Guid:
        return QStringLiteral("Guid");
    case FieldType::WideString:
        return QStringLiteral("WideString");
    case FieldType::FixedWideChar:
        return QStringLiteral("FixedWideChar");
    case FieldType::ShortInt:
        return QStringLiteral("ShortInt");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldType::Byte:
        return QStringLiteral("Byte");
    case FieldType::Word:
        return QStringLiteral("Word");
    case FieldType::LongWord:
        return QStringLiteral("LongWord");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Single:
        return QStringLiteral("Single");
    case FieldType::BCD:
        return QStringLiteral("BCD");
    case FieldType::FMTBcd:
        return QStringLiteral("FMTBcd");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::SQLTimeStamp:
        return QStringLiteral("SQLTimeStamp");
    case FieldType::SQLTimeStampOffset:
        return QStringLiteral("SQLTimeStampOffset");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    case FieldType::VarBytes:
        return QStringLiteral("VarBytes");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::WideMemo:
        return QStringLiteral("WideMemo");
    case FieldType::Graphic:
        return QStringLiteral("Graphic");
    case FieldType::FmtMemo:
        return QStringLiteral("FmtMemo");
    case FieldType::ParadoxOle:
        return QStringLiteral("ParadoxOle");
    case FieldType::DBaseOle:
        return QStringLiteral("DBaseOle");
    case FieldType::TypedBinary:
        return QStringLiteral("TypedBinary");
    case FieldType::DataSet:
        return QStringLiteral("DataSet");
    case FieldType::Extended:
        return QStringLiteral("Extended");
    case FieldType::LargeUInt:
        return QStringLiteral("LargeUInt");
    case FieldType::ADT:
        return QStringLiteral("ADT");
    case FieldType::Array:
        return QStringLiteral("Array");
    case FieldType::Reference:
        return QStringLiteral("Reference");
    }
    // Reached when the value matches no enumerator, for example after a cast from a stray integer.
    return QStringLiteral("Unknown");
}

// Covers the text types with a width. Memo and WideMemo hold text too, but they count as blobs.
bool isStringType(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Guid:
    case FieldType::WideString:
    case FieldType::FixedWideChar:
        return true;
    // A new text type falls in here and counts as no string until it is listed above.
    default:
        return false;
    }
}

// The packet code asks this before it looks at single types, so a type added here is written as
// "bin.hex". Bytes and VarBytes share that packet type but are not blobs.
bool isBlobType(FieldType type)
{
    switch (type) {
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
        return true;
    default:
        return false;
    }
}

// AutoInc counts as a number because it is written as an integer. Boolean and the date and time
// types do not, although they are stored as numbers.
bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::ShortInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Byte:
    case FieldType::Word:
    case FieldType::LongWord:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::BCD:
    case FieldType::FMTBcd:
    case FieldType::Extended:
    case FieldType::LargeUInt:
        return true;
    default:
        return false;
    }
}

} // namespace plat
