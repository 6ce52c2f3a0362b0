#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/FieldDef.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace plat::detail {

// How one field's value is held inside a packed row.
enum class SlotKind : std::uint8_t {
    Bool,
    I8,
    I16,
    I32,
    I64,
    U8,
    U16,
    U32,
    F64,
    Dec64,       // decimal mantissa at the field's scale, 8 bytes (precision up to 18)
    Dec128,      // decimal mantissa at the field's scale, 16 bytes
    Date,        // julian day, 4 bytes
    Time,        // milliseconds of the day, 4 bytes
    Stamp,       // julian day * 86400000 + milliseconds, 8 bytes
    StampOffset, // Stamp and the offset in minutes (2 bytes)
    Ansi,        // variable: 8-bit text in the ANSI code page
    Wide,        // variable: UTF-16 code units
    Bytes,       // variable: raw bytes
    Nested,      // index of the row's group of child rows, 4 bytes
};

struct FieldSlot
{
    FieldType type = FieldType::Unknown;
    SlotKind kind = SlotKind::Bool;
    std::uint32_t offset = 0; // of the fixed slot, from the row's start
    int size = 0;
    int scale = 0;
    bool openScale = false; // written without trailing zeros
    int nestedIndex = -1;   // which child store, for nested fields
    // A variable value's bytes start where the previous variable value's end: its slot is at
    // previousEnd (0 when this is the first variable field, whose bytes start at fixedEnd).
    std::uint32_t previousEnd = 0;
    std::uint32_t fixedEnd = 0;
};

// A row is one allocation: a presence bitmap (bit set = the field holds a value), the fixed slots,
// then the bytes of variable values in field order. A variable slot holds where its bytes end, so
// that thousands of rows of many text fields spend four bytes a field on finding them; an absent
// value ends where the one before it did.
struct Layout
{
    int fieldCount = 0;
    std::uint32_t bitmapBytes = 0;
    std::uint32_t fixedSize = 0; // bitmap + fixed slots
    std::vector<FieldSlot> fieldSlots;
    std::vector<int> nestedFields;   // field indexes of nested fields, in order
    std::vector<int> variableFields; // field indexes of variable values, in order

    static std::shared_ptr<const Layout> build(const FieldDefs &defs);
};

bool isVariable(SlotKind kind);
// UTF-16 text from the (unaligned) bytes of a wide value.
QString wideText(QByteArrayView bytes);

// A row's bytes, from malloc with a little room to grow: an action that sets a short status on
// every row keeps each row where it is, instead of moving thousands of them and leaving a hole
// behind each.
struct FreeRowBytes
{
    void operator()(char *bytes) const { std::free(bytes); }
};
using RowBytes = std::unique_ptr<char[], FreeRowBytes>;
RowBytes allocateRowBytes(std::size_t size);

struct Row
{
    RowBytes data;
    std::uint32_t size = 0;
    std::uint32_t ordinal = 0; // position in the default order; versions of a row share it
    std::uint8_t state = 0;    // change-log state bits

    bool live() const { return (state & (1 | 2 | 32)) == 0; }
};

inline bool hasValue(const Layout &, const char *row, int field)
{
    return (static_cast<unsigned char>(row[field >> 3]) >> (field & 7)) & 1;
}

template <class T> T loadAt(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Wide text whose characters all lie below U+0100 (most text of most books) is held one byte a
// character, half of what UTF-16 takes; this bit of the value's end says so.
constexpr std::uint32_t NarrowText = 0x80000000u;

// The bytes of a variable value.
inline QByteArrayView varBytes(const char *row, const FieldSlot &slot)
{
    const std::uint32_t begin = slot.previousEnd != 0
                                    ? loadAt<std::uint32_t>(row + slot.previousEnd) & ~NarrowText
                                    : slot.fixedEnd;
    const std::uint32_t end = loadAt<std::uint32_t>(row + slot.offset) & ~NarrowText;
    return QByteArrayView(row + begin, end - begin);
}

// Whether a wide value's bytes are Latin-1, one a character, rather than UTF-16.
inline bool isNarrow(const char *row, const FieldSlot &slot)
{
    return (loadAt<std::uint32_t>(row + slot.offset) & NarrowText) != 0;
}

// The text of a wide value.
QString wideValue(const char *row, const FieldSlot &slot);

// Builds one packed row: fixed slots in place, variable bytes appended, then copied out in one
// piece.
class RowBuilder
{
public:
    void reset(const Layout &layout);
    void setNull(int field);
    char *fixed(int field); // marks the field present and returns its slot
    // `narrow`: the bytes are Latin-1 text of a wide field (see NarrowText).
    void setVar(int field, const char *data, std::size_t size, bool narrow = false);
    // Text of a wide field, held narrow when it can be.
    void setWide(int field, QStringView text);
    template <class T> void set(int field, T value)
    {
        std::memcpy(fixed(field), &value, sizeof(T));
    }
    std::size_t size() const { return m_fixed.size() + m_var.size(); }
    Row finish();
    // Writes the built row over `row`'s bytes, in the same allocation while the row fits it with
    // little to spare (an edit that changes the row's length by a few bytes); its ordinal and
    // state stay.
    void finishInto(Row &row);
    // Starts from an existing row (for edits of a few fields). The variable values of fields
    // marked in skip are left out: they are about to be set again.
    void load(const Layout &layout, const Row &row,
              const std::vector<std::uint8_t> *skip = nullptr);

private:
    // Where a variable value's bytes lie in m_var until the row is finished.
    struct VarPiece
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool narrow = false;
    };

    const Layout *m_layout = nullptr;
    std::vector<char> m_fixed;
    std::vector<char> m_var;
    std::vector<VarPiece> m_pieces; // per field
    std::vector<char> m_narrow;     // Latin-1 bytes of the text being set
};

// Value of a field of a packed row (Null when absent).
Variant decodeValue(const Layout &layout, const FieldDef &def, const char *row, int field);
// Stores an already converted value (see convertForField) into the builder.
void encodeValue(RowBuilder &builder, const Layout &layout, int field, const Variant &value);
// Writes the touched fields' converted values over the row's own bytes, when none changes the
// row's size: a fixed value always fits, wide text when it takes the bytes of the text it
// replaces. False, with the row untouched, when one does not fit.
bool overwriteInPlace(Row &row, const Layout &layout, const std::vector<std::uint8_t> &touched,
                      const std::vector<Variant> &values);
// Converts a value to the kind a field holds; ConversionError when it cannot. Empty and Null give
// Null.
Variant convertForField(const FieldDef &def, const Variant &value);
// Three-way comparison of one field of two rows; absent values first.
int compareField(const Layout &layout, int field, const char *a, const char *b,
                 bool caseInsensitive);

} // namespace plat::detail
