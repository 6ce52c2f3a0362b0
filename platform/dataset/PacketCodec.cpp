/*
 * Translates between the attribute text of a data packet and the binary rows of an in-memory
 * table, in both directions. For reading, readValue picks a parser by the slot's kind, resolves
 * character references through forEachChar and hands the result to a RowBuilder. For writing,
 * appendValue loads the value at the slot's offset and appends its text to a byte array.
 * packetTypeName and subtypeFor name a type on the way out and typeFromPacket finds it again on
 * the way in, so the three must change together. Most text that cannot be parsed gives a null
 * field, not an error.
 */
#include "platform/dataset/PacketCodec.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/FieldType.h"

#include <QDate>
#include <array>
#include <charconv>
#include <cstring>

namespace plat::detail {

namespace {

// Compares the range by hand: std::isdigit needs a value that fits unsigned char, and packet bytes
// from 0x80 up can be negative as char.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds A-Z only and does not depend on the locale. The lengths must agree first, so "i" does not
// match "i4".
bool equalsNoCase(std::string_view a, const char *b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// --- character references and entities ---

struct Decoded
{
    char32_t code;
    // Bytes of input used, at least 1 even for broken input, so that the loop in forEachChar moves
    // on.
    std::size_t length;
};

// The character that an '&' at raw[i] stands for.
Decoded decodeEntity(std::string_view raw, std::size_t i)
{
    const std::size_t rest = raw.size() - i;
    // An '&' as the last byte has nothing after it to look at and stands for itself.
    if (rest < 2)
        return {U'&', 1};
    const char c = raw[i + 1];
    // Keeps the length inside the input when a reference is cut off: "&l" at the very end uses 2
    // bytes, not 4.
    auto clamp = [&](std::size_t len) {
        return len < rest ? len : rest;
    };
    // The first letter decides and the rest of the name is not compared. Only 'a' needs a second
    // letter, to tell "&apos;" from "&amp;".
    switch (c) {
    case 'l':
        return {U'<', clamp(4)};
    case 'g':
        return {U'>', clamp(4)};
    case 'q':
        return {U'"', clamp(6)};
    case 'a':
        if (rest > 2 && raw[i + 2] == 'p')
            return {U'\'', clamp(6)};
        return {U'&', clamp(5)};
    case '#': {
        std::size_t j = i + 2;
        const bool hex = j < raw.size() && (raw[j] == 'x' || raw[j] == 'X');
        if (hex)
            ++j;
        const std::size_t start = j;
        std::uint32_t value = 0;
        bool overflow = false;
        for (; j < raw.size(); ++j) {
            const char d = raw[j];
            int digit = -1;
            if (isDigit(d))
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + std::uint32_t(digit);
            // Pins the value so that further digits cannot wrap 32 bits, while the loop still
            // consumes them. "&#x110000;" gives '?' and uses all 10 bytes.
            if (value > 0x10FFFF) {
                overflow = true;
                value = 0x10FFFF;
            }
        }
        // Without a digit the '&' stands for itself, and the '#' after it is read as ordinary
        // text.
        if (j == start)
            return {U'&', 1};
        // The closing semicolon is optional, but it belongs to the reference when present.
        if (j < raw.size() && raw[j] == ';')
            ++j;
        return {overflow ? U'?' : char32_t(value), j - i};
    }
    default:
        return {U'&', 1};
    }
}

// One UTF-8 sequence at raw[i]; invalid bytes give U+FFFD.
Decoded decodeUtf8(std::string_view raw, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(raw[i]);
    int len = 0;
    char32_t cp = 0;
    // The lead byte gives the length. 0x80 to 0xBF continue a sequence, 0xC0 and 0xC1 could only
    // start an overlong one, and bytes above 0xF4 would pass U+10FFFF, so none of these may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return {0xFFFD, 1};
    }
    if (i + std::size_t(len) > raw.size())
        return {0xFFFD, 1};
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(raw[i + std::size_t(k)]);
        // A broken sequence uses up just its first byte, so the byte that broke it is looked at
        // again as a possible start.
        if ((b & 0xC0) != 0x80)
            return {0xFFFD, 1};
        // Each continuation byte adds 6 bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, std::size_t(len)};
}

// Calls sink(codePoint, fromReference) for each character of an attribute value.
template <class Emit> void forEachChar(std::string_view raw, bool utf8, Emit &&sink)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b == '&') {
            const Decoded d = decodeEntity(raw, i);
            // The flag is true for numeric references only, not for named ones such as "&lt;". The
            // index test keeps an '&' at the end from reading past the input.
            sink(d.code, raw[i + 1 < raw.size() ? i + 1 : i] == '#' && d.length > 1);
            i += d.length;
        } else if (b < 0x80) {
            sink(char32_t(b), false);
            ++i;
        } else if (utf8) {
            const Decoded d = decodeUtf8(raw, i);
            sink(d.code, false);
            i += d.length;
        } else {
            // In a packet that is not UTF-8 each high byte is one character of the ANSI code page.
            sink(char32_t(ansiUnit(b)), false);
            ++i;
        }
    }
}

bool needsUnescape(std::string_view raw)
{
    return raw.find('&') != std::string_view::npos;
}

bool isAscii(std::string_view raw)
{
    for (char c : raw) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// ASCII text of a value for number, date and Base64 parsing.
std::string_view plainText(std::string_view raw, bool utf8, std::string &scratch)
{
    // Without references the input itself is returned and scratch is left alone. Otherwise the
    // result points into scratch and holds until scratch changes next.
    if (!needsUnescape(raw))
        return raw;
    scratch.clear();
    // A character outside ASCII becomes '?', which the parsers take neither as a digit nor as a
    // Base64 character.
    forEachChar(raw, utf8, [&](char32_t c, bool) { scratch.push_back(c < 0x80 ? char(c) : '?'); });
    return scratch;
}

// --- Base64 ---

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (isDigit(c))
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // '=' also ends up here, so the decoder must test for padding before it asks for a value.
    return -1;
}

bool isBase64Char(char c)
{
    return base64Value(c) >= 0 || c == '=';
}

// Groups of 76 characters, each after skipping what cannot start one; a broken group decodes
// to garbage, never past its input.
void decodeBase64Groups(std::string_view text, std::string &out)
{
    out.clear();
    // Room for 3 bytes per 4 characters, with 3 more for an incomplete last quad.
    out.reserve(text.size() / 4 * 3 + 3);
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Skips the line breaks between lines of 76 characters. This happens at the start of a
        // group only; a stray character inside a group takes a place in its quad.
        while (pos < text.size() && !isBase64Char(text[pos]))
            ++pos;
        const std::size_t len = std::min<std::size_t>(76, text.size() - pos);
        const std::string_view group = text.substr(pos, len);
        pos += len;
        // Four characters carry 24 bits, that is 3 bytes, so a full group of 76 gives 57 bytes.
        for (std::size_t q = 0; q < group.size(); q += 4) {
            std::uint32_t bits = 0;
            int pad = 0;
            int count = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                bits <<= 6;
                // A place past the end of the group counts as padding, so a short last quad needs
                // no '='.
                if (q + k >= group.size() || group[q + k] == '=') {
                    ++pad;
                    continue;
                }
                const int v = base64Value(group[q + k]);
                bits |= std::uint32_t(v < 0 ? 0 : v);
                ++count;
            }
            // The bytes written follow from the characters present: "TQ==" has two, with the
            // values 19 and 16, and gives the single byte 0x4D.
            if (count >= 2)
                out.push_back(char((bits >> 16) & 0xFF));
            if (count >= 3)
                out.push_back(char((bits >> 8) & 0xFF));
            if (count >= 4)
                out.push_back(char(bits & 0xFF));
            // Padding ends this group, not the text: decoding goes on with the next group.
            if (pad > 0)
                break;
        }
    }
}

// --- number, date and time texts ---

struct NumberStart
{
    std::size_t digits; // where the sign, if any, ends
    bool negative;
};

// A number text needs a digit with no letter before it; blanks and a sign may lead.
std::optional<NumberStart> numberStart(std::string_view s)
{
    std::size_t first = 0;
    while (first < s.size() && !isDigit(s[first]))
        ++first;
    if (first == s.size())
        return std::nullopt;
    for (std::size_t j = 0; j < first; ++j) {
        if (isLetter(s[j]))
            return std::nullopt;
    }
    // Starts again from the beginning, since the search above only proved that a digit exists. For
    // " -12" the result is position 2 and negative. For ".5" it is position 0, where the integer
    // parser stops at once with 0.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    return NumberStart{i, negative};
}

std::optional<double> parseFloatText(std::string_view s)
{
    const auto start = numberStart(s);
    if (!start)
        return std::nullopt;
    std::size_t i = start->digits;
    const bool negative = start->negative;
    // Collects the significant digits without the point and tracks the power of ten apart:
    // "0.0012" becomes "12e-4". std::from_chars then does the rounding, independent of the locale.
    std::string mantissa;
    int exponent = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        // Leading zeros do not use up the 18 places, but each one after the point still moves the
        // exponent down.
        if (mantissa.empty() && c == '0') {
            if (point)
                --exponent;
            continue;
        }
        // Past 18 digits, a digit before the point still raises the exponent to keep the
        // magnitude; one after the point is dropped.
        if (mantissa.size() < 18) {
            mantissa.push_back(c);
            if (point)
                --exponent;
        } else if (!point) {
            ++exponent;
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) {
            expNegative = s[j] == '-';
            ++j;
        }
        // An 'e' without digits after it is ignored, so "5e" reads as 5.
        if (j < s.size() && isDigit(s[j])) {
            int e = 0;
            // The cap keeps a long run of exponent digits from overflowing int; 100000 is already
            // far outside the range of double.
            for (; j < s.size() && isDigit(s[j]); ++j)
                e = std::min(e * 10 + (s[j] - '0'), 100000);
            exponent += expNegative ? -e : e;
        }
    }
    // Nothing but zeros was read; an empty mantissa would not be a number for from_chars.
    if (mantissa.empty())
        return 0.0;
    std::string text = mantissa + 'e' + std::to_string(exponent);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // With up to 18 digits and a negative exponent the value can only be too small, so it becomes
    // zero. A value too large has no substitute and gives nullopt.
    if (result.ec == std::errc::result_out_of_range) {
        if (exponent < 0)
            return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

// Up to 16 digits before and 16 after the point; nullopt for NULL (no digit, or too many
// integer digits to hold exactly).
std::optional<Decimal> parseFixedText(std::string_view s)
{
    // Looks for a digit first, so that text such as "-" or "." gives nullopt and not zero.
    bool anyDigit = false;
    for (char c : s)
        anyDigit = anyDigit || isDigit(c);
    if (!anyDigit)
        return std::nullopt;
    bool negative = false;
    bool point = false;
    bool started = false;
    int intDigits = 0;
    int fracDigits = 0;
    Int128 mantissa = 0;
    for (char c : s) {
        // Blanks are skipped anywhere, also between digits: "1 234.50" gives mantissa 123450 with
        // 2 decimals.
        if (c == ' ')
            continue;
        if (!started && !point && (c == '-' || c == '+')) {
            if (c == '-')
                negative = true;
            continue;
        }
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        started = true;
        if (point) {
            // Further decimals are cut off, not rounded; the loop still runs over them.
            if (fracDigits == 16)
                continue;
            mantissa = mantissa * 10 + (c - '0');
            ++fracDigits;
        } else {
            // Leading zeros do not count towards the 16 integer digits.
            if (mantissa == 0 && c == '0')
                continue;
            // 16 digits on each side of the point make at most 32, which a 128-bit mantissa holds
            // with room to spare.
            if (++intDigits > 16)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - '0');
        }
    }
    return Decimal(negative ? -mantissa : mantissa, fracDigits);
}

struct DateParse
{
    QDate date;
    std::size_t end = 0; // after the last digit of the day
};

std::optional<DateParse> parseDateText(std::string_view s)
{
    std::size_t i = 0;
    // Skips everything that is not a digit, so "20240315" and "2024-03-15" read the same. Gives -1
    // at the end of the text.
    auto nextDigit = [&]() -> int {
        while (i < s.size() && !isDigit(s[i]))
            ++i;
        if (i == s.size())
            return -1;
        return s[i++] - '0';
    };
    int year = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = nextDigit();
        if (d < 0)
            return std::nullopt;
        year = year * 10 + d;
    }
    int month = 0;
    for (int k = 0; k < 2; ++k) {
        const int d = nextDigit();
        if (d < 0)
            return std::nullopt;
        month = month * 10 + d;
    }
    int day = nextDigit();
    if (day < 0)
        return std::nullopt;
    // The second digit of the day must follow directly, or else the first digit of a time could be
    // taken for it.
    if (i < s.size() && isDigit(s[i]))
        day = day * 10 + (s[i++] - '0');
    if (month > 12 || day > 31)
        return std::nullopt;
    const QDate date(year, month, day);
    // Catches what the simple limits let through, such as month 0 or 30 February.
    if (!date.isValid())
        return std::nullopt;
    // The end position lets the caller look for a 'T' and a time behind the date.
    return DateParse{date, i};
}

int digitsAt(std::string_view s, std::size_t pos, int count)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        // Text that ends before the first digit counts as 0, so a missing part of a time is zero.
        // Text that ends between the digits is an error, as is any other character.
        if (pos + std::size_t(k) >= s.size())
            return k == 0 ? 0 : -1;
        const char c = s[pos + std::size_t(k)];
        if (!isDigit(c))
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Milliseconds of the day of "hh:mm:sssss"; anything out of range is midnight.
int parseTimeText(std::string_view s)
{
    const int hour = digitsAt(s, 0, 2);
    const int minute = digitsAt(s, 3, 2);
    int ms = 0;
    int count = 0;
    // The last part holds seconds and milliseconds in one number of five digits: "15250" is 15.250
    // seconds.
    for (std::size_t i = 6; i < s.size() && count < 5 && isDigit(s[i]); ++i, ++count)
        ms = ms * 10 + (s[i] - '0');
    // Missing digits are filled up on the right, so "10:30:15" means 15000 ms and gives 37815000
    // for the whole.
    for (; count < 5; ++count)
        ms *= 10;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || ms > 59999)
        return 0;
    return (hour * 60 + minute) * 60000 + ms;
}

// Writes a decimal number with leading zeros up to width; longer numbers are not cut. A minus sign
// comes on top of the width.
void appendDigits(QByteArray &out, int value, int width)
{
    char buf[16];
    int n = 0;
    const bool negative = value < 0;
    unsigned v = negative ? unsigned(-value) : unsigned(value);
    // The digits come out last one first and are turned round below. The loop runs at least once,
    // so 0 gives one digit.
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 15);
    if (negative)
        out.append('-');
    for (int k = n; k < width; ++k)
        out.append('0');
    while (n > 0)
        out.append(buf[--n]);
}

void appendTime(QByteArray &out, int msOfDay)
{
    const int hour = msOfDay / 3600000;
    const int minute = msOfDay / 60000 % 60;
    appendDigits(out, hour, 2);
    out.append(':');
    appendDigits(out, minute, 2);
    out.append(':');
    // Seconds and milliseconds go out as one five-digit number, the form parseTimeText reads:
    // 37815250 gives "10:30:15250".
    appendDigits(out, msOfDay % 60000, 5);
}

// Builds the UTF-8 bytes for the ANSI bytes 0x80 to 0xFF; the entry for byte b is at b - 0x80.
std::array<QByteArray, 128> makeHighUtf8()
{
    std::array<QByteArray, 128> table;
    for (int i = 0; i < 128; ++i) {
        const char16_t unit = ansiUnit(static_cast<unsigned char>(0x80 + i));
        table[std::size_t(i)] = QString(QChar(unit)).toUtf8();
    }
    return table;
}

} // namespace

void appendDate(QByteArray &out, const QDate &date)
{
    // The form is yyyymmdd without separators. The SQL stamps are read back by fixed positions, so
    // the widths matter.
    appendDigits(out, date.year(), 4);
    appendDigits(out, date.month(), 2);
    appendDigits(out, date.day(), 2);
}

void appendDecimal(QByteArray &out, Int128 mantissa, int scale)
{
    const bool negative = mantissa < 0;
    if (negative)
        mantissa = -mantissa;
    char buf[64];
    int n = 0;
    // Fills the buffer from the last digit on, so buf[0] is the lowest decimal.
    while (mantissa != 0 && n < 60) {
        buf[n++] = char('0' + int(mantissa % 10));
        mantissa /= 10;
    }
    // Adds zeros until one digit stands before the point: mantissa 5 with scale 2 gives "0.05",
    // and 0 with scale 0 gives "0".
    while (n <= scale)
        buf[n++] = '0';
    if (negative)
        out.append('-');
    for (int k = n - 1; k >= 0; --k) {
        // The lowest scale digits are decimals, so the point goes before index scale - 1. With
        // scale 0 no index matches and no point is written.
        if (k == scale - 1)
            out.append('.');
        out.append(buf[k]);
    }
}

void appendFloat(QByteArray &out, double value, bool single)
{
    char buf[64];
    // Writes at most 8 significant digits for a single and 16 for a double, with a '.' whatever
    // the locale.
    const auto r =
        single ? std::to_chars(buf, buf + sizeof buf, float(value), std::chars_format::general, 8)
               : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 16);
    out.append(buf, r.ptr - buf);
}

// ---------------------------------------------------------------- packet types

const char *packetTypeName(FieldType type)
{
    // Blob types share one packet type and are told apart by their subtype, which subtypeFor
    // gives.
    if (isBlobType(type))
        return "bin.hex";
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Guid:
        return "string";
    case FieldType::WideString:
    case FieldType::FixedWideChar:
        return "string.uni";
    case FieldType::ShortInt:
        return "i1";
    case FieldType::SmallInt:
        return "i2";
    case FieldType::Integer:
    case FieldType::AutoInc:
        return "i4";
    case FieldType::LargeInt:
        return "i8";
    case FieldType::Byte:
        return "ui1";
    case FieldType::Word:
        return "ui2";
    case FieldType::LongWord:
        return "ui4";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Float:
    case FieldType::Currency:
        return "r8";
    case FieldType::Single:
        return "r4";
    case FieldType::BCD:
        return "fixed";
    case FieldType::FMTBcd:
        return "fixedFMT";
    case FieldType::Date:
        return "date";
    case FieldType::Time:
        return "time";
    case FieldType::DateTime:
        return "dateTime";
    case FieldType::SQLTimeStamp:
        return "SQLdateTime";
    case FieldType::SQLTimeStampOffset:
        return "SQLdateTimeOffset";
    case FieldType::Bytes:
    case FieldType::VarBytes:
        return "bin.hex";
    case FieldType::DataSet:
        return "nested";
    default:
        // No packet type exists for these. Callers must test for the null pointer before they use
        // the name.
        return nullptr;
    }
}

QString subtypeFor(const FieldDef &def)
{
    // A subtype that was read from a packet goes out again as it was, even one unknown here; the
    // defaults below serve fields without one.
    if (!def.subtype.isEmpty())
        return def.subtype;
    switch (def.type) {
    case FieldType::FixedChar:
    case FieldType::FixedWideChar:
        return QStringLiteral("FixedChar");
    case FieldType::Guid:
        return QStringLiteral("Guid");
    case FieldType::AutoInc:
        return QStringLiteral("Autoinc");
    case FieldType::Currency:
        return QStringLiteral("Money");
    case FieldType::Blob:
        return QStringLiteral("Binary");
    case FieldType::Memo:
        return QStringLiteral("Text");
    case FieldType::WideMemo:
        return QStringLiteral("WideText");
    case FieldType::Graphic:
        return QStringLiteral("Graphics");
    case FieldType::FmtMemo:
        return QStringLiteral("Formatted");
    case FieldType::ParadoxOle:
        return QStringLiteral("Ole");
    case FieldType::DBaseOle:
        return QStringLiteral("dBASEOle");
    case FieldType::TypedBinary:
        return QStringLiteral("TypedBinary");
    default:
        // Empty means that the type has no subtype. A Bytes field therefore looks like a VarBytes
        // field to typeFromPacket.
        return {};
    }
}

// Both names are compared without regard to case. A subtype that is not known falls back to the
// general type of its group, for example "string" to String.
std::optional<FieldType> typeFromPacket(std::string_view t, QStringView subtype)
{
    auto sub = [&](const char *name) {
        return subtype.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (equalsNoCase(t, "string")) {
        if (sub("FixedChar"))
            return FieldType::FixedChar;
        if (sub("Guid"))
            return FieldType::Guid;
        return FieldType::String;
    }
    if (equalsNoCase(t, "string.uni"))
        return sub("FixedChar") ? FieldType::FixedWideChar : FieldType::WideString;
    if (equalsNoCase(t, "i1"))
        return FieldType::ShortInt;
    if (equalsNoCase(t, "i2"))
        return FieldType::SmallInt;
    if (equalsNoCase(t, "i4") || equalsNoCase(t, "i") || equalsNoCase(t, "int"))
        return sub("Autoinc") ? FieldType::AutoInc : FieldType::Integer;
    if (equalsNoCase(t, "i8"))
        return FieldType::LargeInt;
    if (equalsNoCase(t, "ui1"))
        return FieldType::Byte;
    if (equalsNoCase(t, "ui2"))
        return FieldType::Word;
    if (equalsNoCase(t, "ui4") || equalsNoCase(t, "ui") || equalsNoCase(t, "uint"))
        return FieldType::LongWord;
    if (equalsNoCase(t, "ui8"))
        return FieldType::LargeUInt;
    if (equalsNoCase(t, "boolean"))
        return FieldType::Boolean;
    if (equalsNoCase(t, "r8"))
        return sub("Money") ? FieldType::Currency : FieldType::Float;
    if (equalsNoCase(t, "r4"))
        return FieldType::Single;
    // Must come before the test for a leading 'f' near the end, which would make it a BCD.
    if (equalsNoCase(t, "fixedFMT"))
        return FieldType::FMTBcd;
    if (equalsNoCase(t, "date"))
        return FieldType::Date;
    if (equalsNoCase(t, "time"))
        return FieldType::Time;
    if (equalsNoCase(t, "dateTime"))
        return FieldType::DateTime;
    if (equalsNoCase(t, "SQLdateTime"))
        return FieldType::SQLTimeStamp;
    if (equalsNoCase(t, "SQLdateTimeOffset"))
        return FieldType::SQLTimeStampOffset;
    if (equalsNoCase(t, "bin.hex")) {
        // Without a subtype the data is a plain byte string; with an unlisted one, "Binary"
        // included, it is a Blob.
        if (subtype.isEmpty())
            return FieldType::VarBytes;
        if (sub("Text"))
            return FieldType::Memo;
        if (sub("WideText"))
            return FieldType::WideMemo;
        if (sub("Graphics"))
            return FieldType::Graphic;
        if (sub("Formatted"))
            return FieldType::FmtMemo;
        if (sub("Ole"))
            return FieldType::ParadoxOle;
        if (sub("dBASEOle"))
            return FieldType::DBaseOle;
        if (sub("TypedBinary"))
            return FieldType::TypedBinary;
        return FieldType::Blob;
    }
    if (equalsNoCase(t, "nested"))
        return FieldType::DataSet;
    // Takes "fixed" and whatever else starts with 'f'.
    if (!t.empty() && (t[0] == 'f' || t[0] == 'F'))
        return FieldType::BCD;
    return std::nullopt;
}

// Replaces characters one for one, so the length stays the same: "Order No" becomes "Order_No".
// Different names can give the same result, as "A B" and "A#B" do.
QString attrNameOf(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u' ':
        case u'!':
        case u'#':
        case u'$':
        case u'%':
        case u'(':
        case u')':
        case u'*':
        case u'?':
        // Not in the format's list, but they would end the name in a row or an element name and
        // leave a packet that no reader takes: control characters, '/', '=', '>'.
        case u'/':
        case u'=':
        case u'>':
            c = u'_';
            break;
        default:
            if (c.unicode() < 0x20)
                c = u'_';
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------- writing

void appendEscaped(QByteArray &out, std::string_view text)
{
    // start marks the first byte not yet written. Runs without special characters are appended in
    // one piece, and bytes from 0x80 up pass through as they are, so they must already be in the
    // packet's encoding.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char *rep = nullptr;
        switch (text[i]) {
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '&':
            rep = "&amp;";
            break;
        case '\'':
            rep = "&apos;";
            break;
        case '"':
            rep = "&quot;";
            break;
        case '\r':
            rep = "&#013;";
            break;
        case '\n':
            rep = "&#010;";
            break;
        case '\t':
            rep = "&#009;";
            break;
        case '\\':
            rep = "&#092;";
            break;
        case '\0':
            rep = "&#000;"; // a raw zero byte would end the packet for any reader
            break;
        default:
            // Goes on with the loop and skips the copying below, so the run keeps growing.
            continue;
        }
        out.append(text.data() + start, qsizetype(i - start));
        out.append(rep);
        start = i + 1;
    }
    out.append(text.data() + start, qsizetype(text.size() - start));
}

void appendAnsiAsUtf8(QByteArray &out, QByteArrayView ansi)
{
    // Built on the first call and then kept for the life of the program.
    static const std::array<QByteArray, 128> high = makeHighUtf8();
    std::size_t start = 0;
    const std::string_view text(ansi.data(), std::size_t(ansi.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
            continue;
        // The run before the high byte is escaped first, to keep the order. The UTF-8 form of the
        // high byte needs no escaping.
        appendEscaped(out, text.substr(start, i - start));
        out.append(high[b - 0x80]);
        start = i + 1;
    }
    appendEscaped(out, text.substr(start));
}

void appendWide(QByteArray &out, QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            const char ch = char(u);
            appendEscaped(out, std::string_view(&ch, 1));
        } else {
            // Each UTF-16 unit gets a reference of its own, so U+1F600 becomes "&#55357;&#56832;".
            // decodeText appends the two units one after the other, which makes the pair whole
            // again.
            out.append("&#");
            appendDigits(out, u, 1);
            out.append(';');
        }
    }
}

void appendInteger(QByteArray &out, std::int64_t value)
{
    // The longest 64-bit value has 20 characters with its sign, so 24 are enough and the result
    // needs no check.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr - buf);
}

void appendValue(QByteArray &out, const FieldSlot &slot, const char *row)
{
    // There is no test for null here: the slot is read as it stands, so the caller must deal with
    // null fields first.
    const char *p = row + slot.offset;
    switch (slot.kind) {
    case SlotKind::Bool:
        out.append(*p ? "TRUE" : "FALSE");
        break;
    case SlotKind::I8:
    case SlotKind::U8:
        appendInteger(out, loadAt<std::int8_t>(p));
        break;
    case SlotKind::I16:
    case SlotKind::U16:
        appendInteger(out, loadAt<std::int16_t>(p));
        break;
    case SlotKind::I32:
    case SlotKind::U32:
        appendInteger(out, loadAt<std::int32_t>(p));
        break;
    case SlotKind::I64:
        appendInteger(out, loadAt<std::int64_t>(p));
        break;
    case SlotKind::F64:
        appendFloat(out, loadAt<double>(p), slot.type == FieldType::Single);
        break;
    case SlotKind::Dec64:
        appendDecimal(out, loadAt<std::int64_t>(p), slot.scale);
        break;
    case SlotKind::Dec128: {
        Int128 mantissa = loadAt<Int128>(p);
        int scale = slot.scale;
        // Drops trailing zeros for a field read without a fixed number of decimals: 12500 with
        // scale 4 is written as "1.25". The test on scale ends the loop for a zero mantissa.
        while (slot.openScale && scale > 0 && mantissa % 10 == 0) {
            mantissa /= 10;
            --scale;
        }
        appendDecimal(out, mantissa, scale);
        break;
    }
    case SlotKind::Date:
        appendDate(out, QDate::fromJulianDay(loadAt<std::int32_t>(p)));
        break;
    case SlotKind::Time:
        appendTime(out, loadAt<std::int32_t>(p));
        break;
    case SlotKind::Stamp:
    case SlotKind::StampOffset: {
        const auto stamp = loadAt<std::int64_t>(p);
        // Rounds down, also for negative stamps, so that the rest is a time from 0 to 86399999.
        // Stamp -1 gives day -1 and ms 86399999; plain division would give day 0 and a negative
        // time.
        const std::int64_t day = stamp >= 0 ? stamp / 86400000 : -((-stamp + 86399999) / 86400000);
        const int ms = int(stamp - day * 86400000);
        appendDate(out, QDate::fromJulianDay(day));
        // Midnight is written as the date alone, which readValue takes as midnight again.
        if (ms != 0) {
            out.append('T');
            appendTime(out, ms);
            if (slot.kind == SlotKind::StampOffset) {
                const int offset = loadAt<std::int16_t>(p + 8);
                // The sign is written apart because the hours alone can lose it: -30 minutes has 0
                // hours and must give "-00:30".
                out.append(offset < 0 ? '-' : '+');
                appendDigits(out, std::abs(offset) / 60, 2);
                out.append(':');
                appendDigits(out, std::abs(offset) % 60, 2);
            }
        }
        break;
    }
    case SlotKind::Ansi:
        appendAnsiAsUtf8(out, varBytes(row, slot));
        break;
    case SlotKind::Wide:
        appendWide(out, wideValue(row, slot));
        break;
    case SlotKind::Bytes:
        out.append(varBytes(row, slot).toByteArray().toBase64());
        break;
    case SlotKind::Nested:
        // The rows of a child table are no attribute text, so nothing is appended.
        break;
    }
}

// ---------------------------------------------------------------- reading

std::optional<std::int64_t> parseIntegerText(std::string_view s)
{
    const auto start = numberStart(s);
    if (!start)
        return std::nullopt;
    std::size_t i = start->digits;
    const bool negative = start->negative;
    std::uint64_t v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        v = v * 10 + std::uint64_t(s[i] - '0'); // wraps like the field's width does
    // Negates in unsigned arithmetic, which is defined for every value, while negating the
    // smallest signed number would overflow.
    return static_cast<std::int64_t>(negative ? ~v + 1 : v);
}

QString decodeText(std::string_view raw, bool utf8)
{
    // Plain ASCII without references is the same in both encodings and needs no decoding by
    // character.
    if (!needsUnescape(raw) && isAscii(raw))
        return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    QString out;
    out.reserve(qsizetype(raw.size()));
    forEachChar(raw, utf8, [&](char32_t c, bool) {
        // Code points above 0xFFFF do not fit one UTF-16 unit and are split into a surrogate pair.
        if (c > 0xFFFF) {
            out.append(QChar::highSurrogate(c));
            out.append(QChar::lowSurrogate(c));
        } else {
            out.append(QChar(char16_t(c)));
        }
    });
    return out;
}

void readValue(RowBuilder &builder, int field, const FieldSlot &slot, std::string_view raw,
               bool utf8, std::string &scratch)
{
    switch (slot.kind) {
    case SlotKind::Ansi: {
        std::string_view bytes = raw;
        // Without references, text that is ASCII or already in the ANSI code page can be stored
        // byte for byte.
        if (needsUnescape(raw) || (utf8 && !isAscii(raw))) {
            scratch.clear();
            forEachChar(raw, utf8, [&](char32_t c, bool reference) {
                // A numeric reference up to 255 names the ANSI byte itself, so "&#128;" gives byte
                // 0x80. Other characters are looked up in the code page.
                scratch.push_back(reference && c <= 0xFF ? char(c) : ansiByte(c));
            });
            bytes = scratch;
        }
        // Cuts after decoding, so the width counts stored bytes and not the longer escaped text.
        // Memos and fields of size 0 have no limit.
        if (slot.type != FieldType::Memo && slot.size > 0 && bytes.size() > std::size_t(slot.size))
            bytes = bytes.substr(0, std::size_t(slot.size));
        builder.setVar(field, bytes.data(), bytes.size());
        return;
    }
    case SlotKind::Wide:
        // ASCII text is handed over as bytes, without building a UTF-16 string first.
        if (!needsUnescape(raw) && isAscii(raw))
            builder.setVar(field, raw.data(), raw.size(), true);
        else
            builder.setWide(field, decodeText(raw, utf8));
        return;
    case SlotKind::Bytes: {
        std::string decoded;
        // Decodes into a string of its own because the input may itself lie in scratch.
        decodeBase64Groups(plainText(raw, utf8, scratch), decoded);
        builder.setVar(field, decoded.data(), decoded.size());
        return;
    }
    case SlotKind::Nested:
        return;
    default:
        break;
    }
    // Comes after the text and byte kinds, for which an empty attribute is an empty value. For the
    // kinds below it means null, and past this point s has at least one character.
    if (raw.empty()) {
        builder.setNull(field);
        return;
    }
    const std::string_view s = plainText(raw, utf8, scratch);
    switch (slot.kind) {
    case SlotKind::Bool:
        builder.set<char>(field, (s[0] == 'T' || s[0] == 't') ? 1 : 0);
        return;
    case SlotKind::I8:
    case SlotKind::I16:
    case SlotKind::I32:
    case SlotKind::I64:
    case SlotKind::U8:
    case SlotKind::U16:
    case SlotKind::U32: {
        const auto v = parseIntegerText(s);
        if (!v) {
            builder.setNull(field);
            return;
        }
        // The casts keep the low bits of the slot's width: both 200 and -56 give byte 200 in a U8
        // slot.
        switch (slot.kind) {
        case SlotKind::I8:
            builder.set(field, std::int8_t(*v));
            break;
        case SlotKind::I16:
            builder.set(field, std::int16_t(*v));
            break;
        case SlotKind::I32:
            builder.set(field, std::int32_t(*v));
            break;
        case SlotKind::U8:
            builder.set(field, std::uint8_t(*v));
            break;
        case SlotKind::U16:
            builder.set(field, std::uint16_t(*v));
            break;
        case SlotKind::U32:
            builder.set(field, std::uint32_t(*v));
            break;
        default:
            builder.set(field, std::int64_t(*v));
            break;
        }
        return;
    }
    case SlotKind::F64: {
        // A Single is stored as a double too, but narrowed to float first so that the row holds
        // the precision of its type.
        const auto v = parseFloatText(s);
        if (!v)
            builder.setNull(field);
        else
            builder.set(field, slot.type == FieldType::Single ? double(float(*v)) : *v);
        return;
    }
    case SlotKind::Dec64:
    case SlotKind::Dec128: {
        const auto v = parseFixedText(s);
        if (!v) {
            builder.setNull(field);
            return;
        }
        Int128 m = 0;
        try {
            // Brings the number to the slot's scale, since the row stores the mantissa without its
            // own scale. A number that cannot be rescaled becomes null.
            m = v->rescaled(slot.scale).mantissa();
        } catch (const ConversionError &) {
            builder.setNull(field);
            return;
        }
        // The limit is 18 digits for Dec64, which stays below the 64-bit maximum of about 9.2 *
        // 10^18, and 32 digits for Dec128.
        Int128 limit = 1;
        for (int k = 0; k < (slot.kind == SlotKind::Dec64 ? 18 : 32); ++k)
            limit *= 10;
        if (m >= limit || m <= -limit) {
            builder.setNull(field); // no other number may stand in for it
            return;
        }
        if (slot.kind == SlotKind::Dec64)
            builder.set(field, std::int64_t(m));
        else
            builder.set(field, m);
        return;
    }
    case SlotKind::Date: {
        const auto d = parseDateText(s);
        if (!d)
            builder.setNull(field);
        else
            builder.set(field, std::int32_t(d->date.toJulianDay()));
        // Stored as a Julian day number, which appendValue turns back into a date.
        return;
    }
    case SlotKind::Time:
        // Unlike the other kinds, a time that cannot be read becomes midnight and not null.
        builder.set(field, std::int32_t(parseTimeText(s)));
        return;
    case SlotKind::Stamp:
    case SlotKind::StampOffset: {
        QDate date;
        int ms = 0;
        int offset = 0;
        // A DateTime takes separators within the date, so the place of the 'T' comes from the
        // parser. The SQL stamps below go by fixed positions.
        if (slot.type == FieldType::DateTime) {
            const auto d = parseDateText(s);
            if (!d) {
                builder.setNull(field);
                return;
            }
            date = d->date;
            if (d->end < s.size() && s[d->end] == 'T')
                ms = parseTimeText(s.substr(d->end + 1));
        } else {
            const int year = digitsAt(s, 0, 4);
            const int month = digitsAt(s, 4, 2);
            const int day = digitsAt(s, 6, 2);
            // The length test matters because digitsAt gives 0, not an error, for a part that is
            // missing altogether.
            date = (s.size() >= 8 && year >= 0 && month >= 0 && day >= 0) ? QDate(year, month, day)
                                                                          : QDate();
            if (!date.isValid()) {
                builder.setNull(field);
                return;
            }
            if (s.size() > 9 && s[8] == 'T') {
                ms = parseTimeText(s.substr(9));
                // In "20240315T10:30:15250+02:00" the time fills positions 9 to 19, so the sign is
                // at 20, the hours at 21 and the minutes at 24. A shorter time leaves no offset to
                // find.
                if (slot.kind == SlotKind::StampOffset && s.size() > 20 &&
                    (s[20] == '+' || s[20] == '-')) {
                    const int h = digitsAt(s, 21, 2);
                    const int m = digitsAt(s, 24, 2);
                    // An offset outside 14:59 either way, or one that is not all digits, leaves 0.
                    // "-05:30" gives -330 minutes.
                    if (h >= 0 && m >= 0 && h <= 14 && m <= 59)
                        offset = (s[20] == '-' ? -1 : 1) * (h * 60 + m);
                }
            }
        }
        // Day and time go into one number, milliseconds counted from Julian day 0; appendValue
        // splits it again.
        const std::int64_t stamp = date.toJulianDay() * 86400000 + ms;
        char *p = builder.fixed(field);
        // The stamp takes 8 bytes and the offset the 2 after it, the layout appendValue reads.
        // memcpy works whatever the alignment of the slot.
        std::memcpy(p, &stamp, 8);
        if (slot.kind == SlotKind::StampOffset) {
            const auto o = std::int16_t(offset);
            std::memcpy(p + 8, &o, 2);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace plat::detail
