/*
 * Packs a record into one block of bytes and reads, compares and changes values there. A row is a
 * bitmap of present values, then a fixed-width slot per field in field order, then the text and
 * byte strings end to end, with the slots of those fields holding where each one ends.
 * Layout::build works out the offsets, and the other functions rely on being given the layout a
 * row was made with. Writing goes from convertForField, which checks range and length, through
 * encodeValue into a RowBuilder, whose finish or finishInto assembles the block. overwriteInPlace
 * is the shortcut for edits that leave the lengths alone; decodeValue and compareField read
 * straight from the bytes.
 */
#include "platform/dataset/RecordLayout.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Characters.h"
#include "platform/core/Exceptions.h"

#include <QVarLengthArray>
#include <algorithm>
#include <limits>
#include <malloc.h>
#include <new>

namespace plat::detail {

namespace {

// Bytes a row is given beyond its size, so that a value growing by a few does not move it; and
// the most it keeps unused after an edit that shrank it.
constexpr std::size_t RowRoomToGrow = 8;
constexpr std::size_t RowRoomKeptAtMost = 64;

// Picks how a field is stored and, through width, how many bytes its slot takes. The widths must
// match what storeFixed writes and loadAt reads for the same kind, since slots are packed with no
// gap and a wider write would run into the next field.
SlotKind slotKindOf(const FieldDef &def, int &width)
{
    switch (def.type) {
    case FieldType::Boolean:
        width = 1;
        return SlotKind::Bool;
    case FieldType::ShortInt:
        width = 1;
        return SlotKind::I8;
    case FieldType::SmallInt:
        width = 2;
        return SlotKind::I16;
    case FieldType::Integer:
    case FieldType::AutoInc:
        width = 4;
        return SlotKind::I32;
    case FieldType::LargeInt:
    case FieldType::LargeUInt:
        width = 8;
        return SlotKind::I64;
    case FieldType::Byte:
        width = 1;
        return SlotKind::U8;
    case FieldType::Word:
        width = 2;
        return SlotKind::U16;
    case FieldType::LongWord:
        width = 4;
        return SlotKind::U32;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Extended:
        width = 8;
        return SlotKind::F64;
    case FieldType::BCD:
    // A size outside 1 to 32 counts as 32 digits. Up to 18 digits the scaled integer fits in 64
    // bits, as 10^18 is below 2^63; beyond that it takes 16 bytes. So size 18 with a closed scale
    // gets 8 bytes and size 19 gets 16.
    case FieldType::FMTBcd: {
        const int precision = (def.size >= 1 && def.size <= 32) ? def.size : 32;
        // An open scale adds up to 16 decimals to the integer digits.
        const bool small = precision <= 18 && !def.openScale;
        width = small ? 8 : 16;
        return small ? SlotKind::Dec64 : SlotKind::Dec128;
    }
    case FieldType::Date:
        width = 4;
        return SlotKind::Date;
    case FieldType::Time:
        width = 4;
        return SlotKind::Time;
    case FieldType::DateTime:
    case FieldType::SQLTimeStamp:
        width = 8;
        return SlotKind::Stamp;
    // Eight bytes of stamp as for DateTime, then two more that storeFixed fills with zeros and
    // decodeValue does not read.
    case FieldType::SQLTimeStampOffset:
        width = 10;
        return SlotKind::StampOffset;
    // For the variable kinds the 4 bytes are not the value but the position in the row where its
    // bytes end.
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Guid:
    case FieldType::Memo:
        width = 4;
        return SlotKind::Ansi;
    case FieldType::WideString:
    case FieldType::FixedWideChar:
    case FieldType::WideMemo:
        width = 4;
        return SlotKind::Wide;
    case FieldType::DataSet:
        width = 4;
        return SlotKind::Nested;
    // Whatever is not named above is kept as a plain byte string, which matches the default branch
    // of convertForField.
    default:
        width = 4;
        return SlotKind::Bytes;
    }
}

// Gives 1 for zero or a negative n. Int128 has room up to 10^38, and the largest power asked for
// here is 10^32.
Int128 pow10(int n)
{
    Int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

[[noreturn]] void outOfRange(const FieldDef &def, const QString &value)
{
    throw ConversionError(
        QStringLiteral("%1 is not a valid value for field '%2'").arg(value, def.name));
}

// Narrows to T after a check against T's limits, so that 256 for a Byte field throws instead of
// wrapping to 0. The comparison is made in 64 bits, which hold the limits of the types of up to 32
// bits it is used with.
template <class T> Variant checkedInteger(const FieldDef &def, std::int64_t v)
{
    if (v < std::int64_t(std::numeric_limits<T>::min()) ||
        v > std::int64_t(std::numeric_limits<T>::max()))
        outOfRange(def, QString::number(v));
    return Variant(static_cast<T>(v));
}

// Empty or all-space text counts as no value for numbers, dates and times, which lets a cleared
// edit box become null. Values of other types are never blank.
bool blankText(const Variant &value)
{
    return value.type() == VarType::String && value.toText().trimmed().isEmpty();
}

// Orders by unsigned byte value, so bytes from 0x80 up come after ASCII. Folding case touches a to
// z alone; accented letters of a code page compare as they are. When one string is the start of
// the other, the shorter comes first: "ab" before "abc".
int compareBytes(QByteArrayView a, QByteArrayView b, bool caseInsensitive)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (caseInsensitive) {
            if (ca >= 'a' && ca <= 'z')
                ca -= 32;
            if (cb >= 'a' && cb <= 'z')
                cb -= 32;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T> int cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Returns the scaled integer without its scale: 12.50 at scale 2 is 1250. Both widths come back as
// Int128 so that callers need not care which one the slot has.
Int128 loadDecimal(const FieldSlot &slot, const char *row)
{
    if (slot.kind == SlotKind::Dec64)
        return loadAt<std::int64_t>(row + slot.offset);
    return loadAt<Int128>(row + slot.offset);
}

} // namespace

// Copies the bytes into a QString's own aligned storage, because a row may hold them at an odd
// address. A count of bytes is expected to be even; the division drops an odd last one.
QString wideText(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), bytes.data(), std::size_t(text.size()) * 2);
    return text;
}

// Text with the narrow mark was stored as one Latin-1 byte per code unit and is widened here;
// other text is UTF-16 already.
QString wideValue(const char *row, const FieldSlot &slot)
{
    const QByteArrayView bytes = varBytes(row, slot);
    if (isNarrow(row, slot))
        return QString::fromLatin1(bytes);
    return wideText(bytes);
}

bool isVariable(SlotKind kind)
{
    return kind == SlotKind::Ansi || kind == SlotKind::Wide || kind == SlotKind::Bytes;
}

// Lays out the slots in two passes. For Boolean, Integer and WideString the bitmap takes 1 byte,
// the slots start at 1, 2 and 6, and fixedSize is 10, which is where the first variable value
// begins. The second pass has to wait for the first, since fixedEnd needs the final fixedSize.
std::shared_ptr<const Layout> Layout::build(const FieldDefs &defs)
{
    auto layout = std::make_shared<Layout>();
    layout->fieldCount = int(defs.size());
    layout->bitmapBytes = std::uint32_t((defs.size() + 7) / 8);
    std::uint32_t offset = layout->bitmapBytes;
    layout->fieldSlots.reserve(defs.size());
    for (int i = 0; i < defs.size(); ++i) {
        const FieldDef &def = defs[i];
        FieldSlot slot;
        int width = 0;
        slot.type = def.type;
        slot.kind = slotKindOf(def, width);
        slot.offset = offset;
        slot.size = def.size;
        // The same clamp as in convertForField, so the scale a value was checked at is the scale
        // it is stored and read back with.
        slot.scale = std::clamp(def.scale, 0, 32);
        slot.openScale = def.openScale;
        if (slot.kind == SlotKind::Nested) {
            slot.nestedIndex = int(layout->nestedFields.size());
            layout->nestedFields.push_back(i);
        }
        offset += std::uint32_t(width);
        layout->fieldSlots.push_back(slot);
    }
    layout->fixedSize = offset;
    // Each variable slot remembers the offset of the variable slot before it, whose end is its own
    // start. Zero stands for "none before": with any field present, offset 0 belongs to the bitmap
    // and can't be a slot.
    std::uint32_t previousEnd = 0;
    for (int i = 0; i < layout->fieldCount; ++i) {
        FieldSlot &slot = layout->fieldSlots[std::size_t(i)];
        if (!isVariable(slot.kind))
            continue;
        slot.previousEnd = previousEnd;
        slot.fixedEnd = layout->fixedSize;
        previousEnd = slot.offset;
        layout->variableFields.push_back(i);
    }
    return layout;
}

// Starts a row with all fields null. The builder keeps a pointer to the layout, so the layout must
// outlive its use; one of reset or load must come before the other calls.
void RowBuilder::reset(const Layout &layout)
{
    m_layout = &layout;
    m_fixed.assign(layout.fixedSize, 0);
    m_var.clear();
    m_pieces.assign(std::size_t(layout.fieldCount), VarPiece());
}

// Starts from an existing row, copying everything, so the row itself may later be passed to
// finishInto. Fields marked in skip don't have their variable bytes copied, which saves work when
// they are about to be replaced. Their presence bits still come over with the fixed part, so the
// caller must set or null each of them before finishing.
void RowBuilder::load(const Layout &layout, const Row &row, const std::vector<std::uint8_t> *skip)
{
    m_layout = &layout;
    m_fixed.assign(row.data.get(), row.data.get() + layout.fixedSize);
    m_var.clear();
    m_pieces.assign(std::size_t(layout.fieldCount), VarPiece());
    for (int i : layout.variableFields) {
        if ((skip && (*skip)[std::size_t(i)]) || !hasValue(layout, row.data.get(), i))
            continue;
        const FieldSlot &slot = layout.fieldSlots[std::size_t(i)];
        const QByteArrayView bytes = varBytes(row.data.get(), slot);
        setVar(i, bytes.data(), std::size_t(bytes.size()), isNarrow(row.data.get(), slot));
    }
}

void RowBuilder::setNull(int field)
{
    // Field 10, for example, is bit 2 of byte 1. Clearing the bit is enough to drop a variable
    // value: finishInto then passes over its piece.
    m_fixed[std::size_t(field >> 3)] &= char(~(1 << (field & 7)));
    // An absent value's slot is all zero, also in a row started from another.
    const std::uint32_t begin = m_layout->fieldSlots[std::size_t(field)].offset;
    // A slot's width is not stored; it is the distance to the next slot, or to the end of the
    // fixed part for the last field. This holds because build places slots in field order with no
    // gaps.
    const std::uint32_t end = field + 1 < m_layout->fieldCount
                                  ? m_layout->fieldSlots[std::size_t(field + 1)].offset
                                  : m_layout->fixedSize;
    std::memset(m_fixed.data() + begin, 0, end - begin);
}

// Marks the field present and hands out its slot for writing. The caller must fill the whole slot,
// and the pointer is good only until the next reset or load.
char *RowBuilder::fixed(int field)
{
    m_fixed[std::size_t(field >> 3)] |= char(1 << (field & 7));
    return m_fixed.data() + m_layout->fieldSlots[std::size_t(field)].offset;
}

// Appends the bytes to a side buffer and notes where they are; the end position goes into the slot
// in finishInto. Setting a field again appends once more and moves the note, so the old bytes stay
// behind but still count towards the size limit. The data must not point into the builder's own
// buffer, as the insert may reallocate it.
void RowBuilder::setVar(int field, const char *data, std::size_t size, bool narrow)
{
    // The end's top bit is the narrow mark: a row is under 2 GiB.
    if (size >= NarrowText || m_fixed.size() + m_var.size() + size >= NarrowText)
        throw DatasetError(QStringLiteral("Insufficient memory for this operation."));
    m_fixed[std::size_t(field >> 3)] |= char(1 << (field & 7));
    m_pieces[std::size_t(field)] = {std::uint32_t(m_var.size()), std::uint32_t(size), narrow};
    m_var.insert(m_var.end(), data, data + size);
}

// Stores one byte per code unit when all units are below 0x100, otherwise the UTF-16 bytes. "né"
// takes 2 bytes with the narrow mark, "n€" takes 4 without it. The copy into m_narrow is made
// while checking, and is abandoned at the first wide unit.
void RowBuilder::setWide(int field, QStringView text)
{
    const char16_t *units = text.utf16();
    const auto n = std::size_t(text.size());
    m_narrow.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (units[i] >= 0x100) {
            setVar(field, reinterpret_cast<const char *>(units), n * 2);
            return;
        }
        m_narrow[i] = char(units[i]);
    }
    setVar(field, m_narrow.data(), n, true);
}

// Uses malloc because finishInto asks malloc_usable_size about the block later. The size given
// leaves out the extra room, which the caller finds through that same call.
RowBytes allocateRowBytes(std::size_t size)
{
    auto *bytes = static_cast<char *>(std::malloc(size + RowRoomToGrow));
    if (!bytes)
        throw std::bad_alloc();
    return RowBytes(bytes);
}

Row RowBuilder::finish()
{
    Row row;
    finishInto(row);
    return row;
}

// Assembles the row, reusing its block when the new size fits and not too much would lie idle.
// With 120 usable bytes, a row of 100 stays in place, while one of 40 would leave 80 unused, above
// the 64 allowed, and gets a new block. Old contents need no saving, as the builder holds its own
// copies. The builder is left unchanged.
void RowBuilder::finishInto(Row &row)
{
    // Only the values set last are taken, in field order: a value set twice leaves nothing.
    const Layout &layout = *m_layout;
    auto size = std::uint32_t(m_fixed.size());
    for (int i : layout.variableFields) {
        if (hasValue(layout, m_fixed.data(), i))
            size += m_pieces[std::size_t(i)].length;
    }
    const std::size_t room = row.data ? malloc_usable_size(row.data.get()) : 0;
    if (size > room || room - size > RowRoomKeptAtMost)
        row.data = allocateRowBytes(size);
    row.size = size;
    char *data = row.data.get();
    if (!m_fixed.empty()) // a table may have no fields at all
        std::memcpy(data, m_fixed.data(), m_fixed.size());
    // Values follow the fixed part in field order. With a fixed size of 9 and two wide fields
    // holding "ab" and "€", the ends are 11 with the narrow mark and 13 without.
    auto end = std::uint32_t(m_fixed.size());
    for (int i : layout.variableFields) {
        // A null field still gets the current end, without the mark. The next variable field
        // starts at that position, so a zero here would misplace it.
        std::uint32_t word = end;
        if (hasValue(layout, data, i)) {
            const VarPiece &piece = m_pieces[std::size_t(i)];
            if (piece.length > 0)
                std::memcpy(data + end, m_var.data() + piece.offset, piece.length);
            end += piece.length;
            word = end | (piece.narrow ? NarrowText : 0);
        }
        std::memcpy(data + layout.fieldSlots[std::size_t(i)].offset, &word, 4);
    }
}

// Reads one field back as a Variant, null when its presence bit is clear. Nested fields also read
// as null: their slot holds a number, not a value to show.
Variant decodeValue(const Layout &layout, const FieldDef &def, const char *row, int field)
{
    if (!hasValue(layout, row, field))
        return Variant::null();
    const FieldSlot &slot = layout.fieldSlots[std::size_t(field)];
    const char *p = row + slot.offset;
    switch (slot.kind) {
    case SlotKind::Bool:
        return Variant(*p != 0);
    case SlotKind::I8:
        return Variant(loadAt<std::int8_t>(p));
    case SlotKind::I16:
        return Variant(loadAt<std::int16_t>(p));
    case SlotKind::I32:
        return Variant(loadAt<std::int32_t>(p));
    case SlotKind::I64:
        return Variant(loadAt<std::int64_t>(p));
    case SlotKind::U8:
        return Variant(loadAt<std::uint8_t>(p));
    case SlotKind::U16:
        return Variant(loadAt<std::uint16_t>(p));
    case SlotKind::U32:
        return Variant(loadAt<std::uint32_t>(p));
    case SlotKind::F64:
        return Variant(loadAt<double>(p));
    case SlotKind::Dec64:
    case SlotKind::Dec128:
        return Variant(Decimal(loadDecimal(slot, row), slot.scale));
    case SlotKind::Date:
        return Variant(QDate::fromJulianDay(loadAt<std::int32_t>(p)));
    case SlotKind::Time:
        return Variant(QTime::fromMSecsSinceStartOfDay(loadAt<std::int32_t>(p)));
    case SlotKind::Stamp:
    case SlotKind::StampOffset: {
        const auto stamp = loadAt<std::int64_t>(p);
        // Rounds down rather than towards zero, so that the time of day is never negative. A stamp
        // of -1 gives day -1 and 86399999 ms, the last millisecond of that day.
        const std::int64_t day = stamp >= 0 ? stamp / 86400000 : -((-stamp + 86399999) / 86400000);
        const int ms = int(stamp - day * 86400000);
        return Variant(
            QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC));
    }
    case SlotKind::Ansi:
        return Variant(fromAnsi(varBytes(row, slot)));
    case SlotKind::Wide:
        return Variant(wideValue(row, slot));
    case SlotKind::Bytes:
        return Variant(varBytes(row, slot).toByteArray());
    case SlotKind::Nested:
        break;
    }
    Q_UNUSED(def);
    return Variant::null();
}

namespace {

// Slots are packed right after the bitmap, often at unaligned addresses, so values are copied
// bytewise instead of written through a typed pointer.
template <class T> void storeAt(char *p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Writes a value of a fixed-size kind into its slot's bytes.
void storeFixed(char *p, const FieldSlot &slot, const Variant &value)
{
    switch (slot.kind) {
    case SlotKind::Bool:
        *p = value.toBoolean() ? 1 : 0;
        break;
    // The integer casts here do not check range. Values should have been through convertForField,
    // which rejects those that the field's type can't hold.
    case SlotKind::I8:
        storeAt(p, std::int8_t(value.toInt64()));
        break;
    case SlotKind::I16:
        storeAt(p, std::int16_t(value.toInt64()));
        break;
    case SlotKind::I32:
        storeAt(p, std::int32_t(value.toInt64()));
        break;
    case SlotKind::I64:
        storeAt(p, std::int64_t(value.toInt64()));
        break;
    case SlotKind::U8:
        storeAt(p, std::uint8_t(value.toInt64()));
        break;
    case SlotKind::U16:
        storeAt(p, std::uint16_t(value.toInt64()));
        break;
    case SlotKind::U32:
    // A nested slot takes a 32-bit number, which compareField later compares as one.
    case SlotKind::Nested:
        storeAt(p, std::uint32_t(value.toInt64()));
        break;
    case SlotKind::F64:
        storeAt(p, value.toDouble());
        break;
    case SlotKind::Dec64:
        // The scale itself is not stored, so the value is brought to the slot's scale first: 1.5
        // at scale 2 goes in as 150.
        storeAt(p, std::int64_t(value.toDecimal().rescaled(slot.scale).mantissa()));
        break;
    case SlotKind::Dec128:
        storeAt(p, value.toDecimal().rescaled(slot.scale).mantissa());
        break;
    case SlotKind::Date:
        storeAt(p, std::int32_t(value.toDate().toJulianDay()));
        break;
    case SlotKind::Time:
        storeAt(p, std::int32_t(value.toTime().msecsSinceStartOfDay()));
        break;
    case SlotKind::Stamp:
    // Milliseconds counted from Julian day 0, built from the date and time as the value shows
    // them. No time zone is kept, and decodeValue hands the result back as UTC.
    case SlotKind::StampOffset: {
        const QDateTime dt = value.toDateTime();
        storeAt(
            p, std::int64_t(dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay()));
        if (slot.kind == SlotKind::StampOffset)
            std::memset(p + 8, 0, 2);
        break;
    }
    case SlotKind::Ansi:
    case SlotKind::Wide:
    case SlotKind::Bytes:
        break;
    }
}

// Wide text's bytes' count with the narrow mark, as a row holds them.
std::uint32_t wideLengthWord(QStringView text)
{
    const auto n = std::uint32_t(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x100)
            return n * 2;
    }
    return n | NarrowText;
}

// The narrow form cuts each code unit to its low byte, so the text must have no unit from 0x100
// up; overwriteInPlace makes sure of that by comparing the length words first.
void storeWide(char *bytes, QStringView text, bool narrow)
{
    if (!narrow) {
        std::memcpy(bytes, text.utf16(), std::size_t(text.size()) * 2);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode());
}

} // namespace

// Puts a value into the builder in the form its slot kind needs; a missing value clears the field.
// The value is expected to be converted already, since neither length nor range is checked against
// the field's definition here.
void encodeValue(RowBuilder &builder, const Layout &layout, int field, const Variant &value)
{
    if (value.isMissing()) {
        builder.setNull(field);
        return;
    }
    const FieldSlot &slot = layout.fieldSlots[std::size_t(field)];
    switch (slot.kind) {
    case SlotKind::Ansi: {
        const QByteArray bytes = toAnsi(value.toText());
        builder.setVar(field, bytes.constData(), std::size_t(bytes.size()));
        break;
    }
    case SlotKind::Wide:
        builder.setWide(field, value.toText());
        break;
    case SlotKind::Bytes: {
        const QByteArray bytes = value.toBytes();
        builder.setVar(field, bytes.constData(), std::size_t(bytes.size()));
        break;
    }
    default:
        storeFixed(builder.fixed(field), slot, value);
        break;
    }
}

// Patches the touched fields within the row's own block and returns true, or returns false with
// the row unchanged when it has to be rebuilt. Fixed-width values can be patched, even over a
// null. Wide text qualifies if the field already has a value of the same byte count and the same
// form: "cat" over "dog" does, "cats" or "c€t" does not. A value becoming null, and ANSI or byte
// strings, lead to a rebuild.
bool overwriteInPlace(Row &row, const Layout &layout, const std::vector<std::uint8_t> &touched,
                      const std::vector<Variant> &values)
{
    // Every value is seen to fit before any is written: a row is patched whole or rebuilt.
    QVarLengthArray<QString, 4> texts;
    for (int i = 0; i < layout.fieldCount; ++i) {
        if (!touched[std::size_t(i)])
            continue;
        const Variant &value = values[std::size_t(i)];
        const FieldSlot &slot = layout.fieldSlots[std::size_t(i)];
        if (value.isMissing())
            return false;
        if (!isVariable(slot.kind))
            continue;
        if (slot.kind != SlotKind::Wide || !hasValue(layout, row.data.get(), i))
            return false;
        texts.append(value.toText());
        const std::uint32_t stored = std::uint32_t(varBytes(row.data.get(), slot).size()) |
                                     (isNarrow(row.data.get(), slot) ? NarrowText : 0);
        // Count and narrow mark are compared in one go. If both agree, no end position in the row
        // changes, so the values after this one can stay where they are.
        if (wideLengthWord(texts.last()) != stored)
            return false;
    }
    // Texts were gathered in field order among touched wide fields; this loop visits the same
    // fields in the same order, so a running index finds each one's text.
    qsizetype text = 0;
    for (int i = 0; i < layout.fieldCount; ++i) {
        if (!touched[std::size_t(i)])
            continue;
        const FieldSlot &slot = layout.fieldSlots[std::size_t(i)];
        char *p = row.data.get() + slot.offset;
        if (slot.kind == SlotKind::Wide) {
            // varBytes gives a read-only view, so its distance from the row's start is used to
            // reach the same bytes for writing.
            const qsizetype at = varBytes(row.data.get(), slot).data() - row.data.get();
            storeWide(row.data.get() + at, texts[text], isNarrow(row.data.get(), slot));
            ++text;
        } else {
            // The field may have been null before, so its presence bit is set here; for wide
            // fields the first loop has already required it.
            row.data[std::size_t(i >> 3)] |= char(1 << (i & 7));
            storeFixed(p, slot, values[std::size_t(i)]);
        }
    }
    return true;
}

// Turns any value into the form the field can store: null for missing or blank input, shortened
// text, checked numbers. Text that is too long is cut without an error, while a number out of
// range throws ConversionError.
Variant convertForField(const FieldDef &def, const Variant &value)
{
    if (value.isMissing())
        return Variant::null();
    switch (def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Guid:
    case FieldType::Memo: {
        // Length is measured in bytes of the ANSI code page, not in characters, which is why the
        // text is encoded before cutting and decoded again after. Memo fields, and sizes of zero
        // or less, have no limit.
        QByteArray bytes =
            value.type() == VarType::Bytes ? value.toBytes() : toAnsi(value.toText());
        const int width = def.type == FieldType::Guid ? 38 : def.size;
        if (def.type != FieldType::Memo && width > 0 && bytes.size() > width)
            bytes.truncate(width);
        return Variant(fromAnsi(bytes));
    }
    case FieldType::WideString:
    case FieldType::FixedWideChar:
    case FieldType::WideMemo: {
        const QString text = value.toText();
        if (def.type == FieldType::WideMemo || def.size <= 0)
            return Variant(text);
        return Variant(leftCharacters(text, def.size));
    }
    case FieldType::Boolean: {
        if (value.type() == VarType::String) {
            const QString text = value.toText().trimmed();
            if (text.isEmpty())
                return Variant::null();
            // The first letter decides, in either case: "yes" and "True" are true, "no" is false.
            // Other text, "1" included, throws.
            const QChar c = text[0].toUpper();
            if (c == u'T' || c == u'Y')
                return Variant(true);
            if (c == u'F' || c == u'N')
                return Variant(false);
            throw ConversionError(
                QStringLiteral("'%1' is not a valid boolean value").arg(value.toText()));
        }
        return Variant(value.toBoolean());
    }
    case FieldType::ShortInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::LargeUInt:
    case FieldType::Byte:
    case FieldType::Word:
    case FieldType::LongWord: {
        if (blankText(value))
            return Variant::null();
        if (value.type() == VarType::Bytes)
            throw ConversionError(QStringLiteral("Field '%1' cannot take bytes").arg(def.name));
        const std::int64_t v = value.toInt64();
        switch (def.type) {
        case FieldType::ShortInt:
            return checkedInteger<std::int8_t>(def, v);
        case FieldType::SmallInt:
            return checkedInteger<std::int16_t>(def, v);
        case FieldType::Integer:
        case FieldType::AutoInc:
            return checkedInteger<std::int32_t>(def, v);
        case FieldType::Byte:
            return checkedInteger<std::uint8_t>(def, v);
        case FieldType::Word:
            return checkedInteger<std::uint16_t>(def, v);
        case FieldType::LongWord:
            return checkedInteger<std::uint32_t>(def, v);
        default:
            return Variant(v);
        }
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Extended:
    case FieldType::Single: {
        if (blankText(value))
            return Variant::null();
        double v = value.toDouble();
        // Rounds to float precision although the slot holds a double, so 0.1 becomes about
        // 0.10000000149, as a single would hold it.
        if (def.type == FieldType::Single)
            v = double(float(v));
        return Variant(v);
    }
    case FieldType::BCD:
    case FieldType::FMTBcd: {
        if (blankText(value))
            return Variant::null();
        const int precision = (def.size >= 1 && def.size <= 32) ? def.size : 32;
        const Decimal d = value.toDecimal().rescaled(std::clamp(def.scale, 0, 32));
        // The limit follows the storage width, not the declared precision, and applies to the
        // digits after scaling. With size 10 and scale 2 the limit is 10^18, so 10^16 is refused
        // because it scales to exactly that. Rescaling therefore has to come first.
        const Int128 limit = pow10(precision <= 18 ? 18 : 32);
        if (d.mantissa() >= limit || d.mantissa() <= -limit)
            outOfRange(def, d.toString());
        return Variant(d);
    }
    case FieldType::Date:
        if (blankText(value))
            return Variant::null();
        return Variant(value.toDate());
    case FieldType::Time:
        if (blankText(value))
            return Variant::null();
        return Variant(value.toTime());
    case FieldType::DateTime:
    case FieldType::SQLTimeStamp:
    case FieldType::SQLTimeStampOffset:
        if (blankText(value))
            return Variant::null();
        return Variant(value.toDateTime());
    // Nested data is not assigned as a value, so whatever is given becomes null.
    case FieldType::DataSet:
        return Variant::null();
    default: {
        // Byte strings and large objects; text goes in through the ANSI code page.
        QByteArray bytes =
            value.type() == VarType::Bytes ? value.toBytes() : toAnsi(value.toText());
        if ((def.type == FieldType::Bytes || def.type == FieldType::VarBytes) && def.size > 0 &&
            bytes.size() > def.size)
            bytes.truncate(def.size);
        return Variant(bytes);
    }
    }
}

// Orders two rows by one field, giving -1, 0 or 1. Null comes before any value and equals another
// null. Both rows must have been built with this layout, as its offsets are used for both.
int compareField(const Layout &layout, int field, const char *a, const char *b,
                 bool caseInsensitive)
{
    const bool ha = hasValue(layout, a, field);
    const bool hb = hasValue(layout, b, field);
    if (!ha || !hb)
        return ha == hb ? 0 : (ha ? 1 : -1);
    const FieldSlot &slot = layout.fieldSlots[std::size_t(field)];
    const char *pa = a + slot.offset;
    const char *pb = b + slot.offset;
    switch (slot.kind) {
    case SlotKind::Bool:
        return cmp(*pa != 0, *pb != 0);
    case SlotKind::I8:
        return cmp(loadAt<std::int8_t>(pa), loadAt<std::int8_t>(pb));
    case SlotKind::I16:
        return cmp(loadAt<std::int16_t>(pa), loadAt<std::int16_t>(pb));
    case SlotKind::I32:
    case SlotKind::Date:
    case SlotKind::Time:
        return cmp(loadAt<std::int32_t>(pa), loadAt<std::int32_t>(pb));
    case SlotKind::I64:
    case SlotKind::Stamp:
    case SlotKind::StampOffset:
        return cmp(loadAt<std::int64_t>(pa), loadAt<std::int64_t>(pb));
    case SlotKind::U8:
        return cmp(loadAt<std::uint8_t>(pa), loadAt<std::uint8_t>(pb));
    case SlotKind::U16:
        return cmp(loadAt<std::uint16_t>(pa), loadAt<std::uint16_t>(pb));
    case SlotKind::U32:
    case SlotKind::Nested:
        return cmp(loadAt<std::uint32_t>(pa), loadAt<std::uint32_t>(pb));
    case SlotKind::F64:
        return cmp(loadAt<double>(pa), loadAt<double>(pb));
    case SlotKind::Dec64:
    case SlotKind::Dec128:
        // The scaled integers can be compared directly because both come from the same field and
        // so share one scale: 1.50 and 1.75 are compared as 150 and 175.
        return cmp(loadDecimal(slot, a), loadDecimal(slot, b));
    case SlotKind::Ansi:
    case SlotKind::Bytes:
        return compareBytes(varBytes(a, slot), varBytes(b, slot), caseInsensitive);
    case SlotKind::Wide: {
        // Latin-1 bytes compare as their UTF-16 code units do.
        if (!caseInsensitive && isNarrow(a, slot) && isNarrow(b, slot))
            return compareBytes(varBytes(a, slot), varBytes(b, slot), false);
        // Copied out: the bytes of a row carry no alignment.
        const QString sa = wideValue(a, slot);
        const QString sb = wideValue(b, slot);
        const int c = sa.compare(sb, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

} // namespace plat::detail
