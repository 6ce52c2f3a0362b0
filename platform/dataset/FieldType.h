#pragma once

#include <QString>

namespace plat {

// The kinds of field an in-memory table holds. The comment gives the packet type each is written
// as.
enum class FieldType {
    Unknown,
    String,        // "string", WIDTH n: 8-bit text (held in the ANSI code page) of up to n bytes
    FixedChar,     // "string" SUBTYPE "FixedChar"
    Guid,          // "string" WIDTH 38 SUBTYPE "Guid"
    WideString,    // "string.uni", WIDTH 2n
    FixedWideChar, // "string.uni" SUBTYPE "FixedChar"
    ShortInt,      // "i1"
    SmallInt,      // "i2"
    Integer,       // "i4"
    LargeInt,      // "i8"
    AutoInc,       // "i4" SUBTYPE "Autoinc", read-only
    Byte,          // "ui1"
    Word,          // "ui2"
    LongWord,      // "ui4"
    Boolean,       // "boolean"
    Float,         // "r8"
    Currency,      // "r8" SUBTYPE "Money"
    Single,        // "r4"
    BCD,           // "fixed", WIDTH precision, DECIMALS scale
    FMTBcd,        // "fixedFMT", WIDTH precision, DECIMALS scale
    Date,          // "date"
    Time,          // "time"
    DateTime,      // "dateTime"
    SQLTimeStamp,  // "SQLdateTime"
    SQLTimeStampOffset, // "SQLdateTimeOffset"
    Bytes,              // "bin.hex" fixed length, WIDTH n
    VarBytes,           // "bin.hex" of up to n bytes
    Blob,               // "bin.hex" SUBTYPE "Binary"
    Memo,               // "bin.hex" SUBTYPE "Text"
    WideMemo,           // "bin.hex" SUBTYPE "WideText"
    Graphic,            // "bin.hex" SUBTYPE "Graphics"
    FmtMemo,            // "bin.hex" SUBTYPE "Formatted"
    ParadoxOle,         // "bin.hex" SUBTYPE "Ole"
    DBaseOle,           // "bin.hex" SUBTYPE "dBASEOle"
    TypedBinary,        // "bin.hex" SUBTYPE "TypedBinary"
    DataSet,            // "nested": a child table
    // Kinds without a packet type: writing them fails with "Fieldtype not supported for XML."
    Extended,  // 10-byte float
    LargeUInt, // 8-byte unsigned integer (readable as "ui8")
    ADT,
    Array,
    Reference,
};

QString fieldTypeName(FieldType type);
bool isStringType(FieldType type); // String, FixedChar, Guid, WideString, FixedWideChar
bool isBlobType(
    FieldType type); // Blob, Memo, WideMemo, Graphic, FmtMemo, ParadoxOle, DBaseOle, TypedBinary
bool isNumericType(FieldType type); // integers, floats, currency, BCD, FMTBcd

} // namespace plat
