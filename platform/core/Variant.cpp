/*
 * Holds one value of several possible types and converts it on request. Text passes through the
 * parse helpers, dates and times through a day number counted from a fixed epoch, and the integer
 * types through toInt64, which the other numeric conversions use as their default. A type that
 * cannot convert raises VariantConversionError, while a value that does not read or fit raises
 * ConversionError. Empty converts to zero, false, blank or the epoch; Null is refused except by
 * toText, toCurrency and toBoolean.
 */
#include "platform/core/Variant.h"

#include "platform/core/Exceptions.h"

#include <cmath>
#include <limits>

namespace plat {

namespace {

// Merges a set of lambdas into one visitor. The using line brings every call operator into one
// overload set, so that std::visit can pick the one for the held type.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Day 0 of the day numbers: 1899-12-31 is 1 and 1900-01-01 is 2.
const QDate OleEpoch(1899, 12, 30);

// Wall-clock time without a zone is kept in UTC so that no daylight-saving gap can move it.
QDateTime wallClock(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

// The whole part counts days and the fraction is the time of day, which runs away from zero before
// the epoch. 1899-12-29 06:00 has day -1 and fraction 0.25, so it becomes -1.25, not -0.75.
// fromOleDate reverses this.
double oleDate(const QDateTime &value)
{
    const double days = static_cast<double>(OleEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days + (days < 0 ? -fraction : fraction);
}

QDateTime fromOleDate(double value)
{
    // The limit, some 8,000 years either side of the epoch, also keeps the casts below within
    // range.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        throw ConversionError(QStringLiteral("%1 is not a valid date and time").arg(value));
    const double whole = std::trunc(value);
    // The sign is dropped because the fraction is a time of day on either side of the epoch: -1.25
    // gives 21600000 ms, 06:00 on 1899-12-29.
    const auto ms = static_cast<int>(std::llround(std::fabs(value - whole) * 86400000.0));
    QDate date = OleEpoch.addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day, which is no valid QTime. 1.9999999999 rounds to 86400000 ms
    // and so becomes midnight of the next day, 1900-01-01.
    if (ms >= 86400000)
        return wallClock(date.addDays(1), QTime(0, 0));
    return wallClock(date, QTime::fromMSecsSinceStartOfDay(ms));
}

QString timeText(const QTime &time)
{
    return time.toString(time.msec() != 0 ? QStringLiteral("hh:mm:ss.zzz")
                                          : QStringLiteral("hh:mm:ss"));
}

QString doubleText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. From 1e15 upwards the
    // text takes exponent form.
    return QString::number(value, 'g', 15);
}

// Being noreturn, it can end a switch case without a break or return; control does not reach the
// case below.
[[noreturn]] void failConversion(VarType from, const QString &to)
{
    throw VariantConversionError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)")
            .arg(Variant::typeName(from), to));
}

// The whole text must be an integer, blanks around it aside: "12.5" and numbers beyond 64 bits
// give nullopt, not a rounded or clipped value.
std::optional<std::int64_t> parseInteger(QStringView text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        return v;
    return std::nullopt;
}

std::optional<double> parseDouble(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Qt also reads "inf" and "nan" as numbers; they are turned down here so that callers get
    // finite values.
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    // A longer text is accepted by its first ten characters, so a date followed by a time still
    // yields the date. Callers that need a bare date must check the length themselves.
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate);
    return d;
}

// Tries the ISO form first, then forms with a one-digit hour such as "9:05:00" and "9:05". An
// unreadable text gives an invalid QTime, which callers must test.
QTime parseTime(const QString &text)
{
    const QString t = text.trimmed();
    QTime v = QTime::fromString(t, Qt::ISODateWithMs);
    if (!v.isValid())
        v = QTime::fromString(t, QStringLiteral("h:mm:ss"));
    if (!v.isValid())
        v = QTime::fromString(t, QStringLiteral("h:mm"));
    return v;
}

QDateTime parseDateTime(const QString &text)
{
    QString t = text.trimmed();
    // Position 10 follows "yyyy-MM-dd". Once a separator stands there, both halves must read:
    // "2024-05-01 25:00" gives an invalid result, not midnight of that day.
    if (t.size() > 10 && (t[10] == u' ' || t[10] == u'T')) {
        const QDate d = parseDate(t.left(10));
        const QTime tm = parseTime(t.mid(11));
        if (d.isValid() && tm.isValid())
            return wallClock(d, tm);
        return {};
    }
    const QDate d = parseDate(t);
    // The length check is needed because parseDate ignores what follows the tenth character;
    // without it "2024-05-01x" would pass as a date.
    if (d.isValid() && t.size() == 10)
        return wallClock(d, QTime(0, 0));
    return {};
}

} // namespace

Variant Variant::null()
{
    Variant v;
    // Null is an alternative of its own, distinct from Empty, and most conversions treat the two
    // differently.
    v.m_value = NullTag{};
    return v;
}

Variant::Variant(bool value) : m_value(value) {}
Variant::Variant(std::int8_t value) : m_value(value) {}
Variant::Variant(std::int16_t value) : m_value(value) {}
Variant::Variant(std::int32_t value) : m_value(value) {}
Variant::Variant(std::int64_t value) : m_value(value) {}
Variant::Variant(std::uint8_t value) : m_value(value) {}
Variant::Variant(std::uint16_t value) : m_value(value) {}
Variant::Variant(std::uint32_t value) : m_value(value) {}
Variant::Variant(double value) : m_value(value) {}
Variant::Variant(Currency value) : m_value(value) {}
Variant::Variant(const Decimal &value) : m_value(value) {}
// An invalid date is stored as Null, here and for times and date-times, so the conversions need
// not check a held value for validity.
Variant::Variant(const QDate &value)
{
    if (value.isValid())
        m_value = value;
    else
        m_value = NullTag{};
}
Variant::Variant(const QTime &value)
{
    if (value.isValid())
        m_value = value;
    else
        m_value = NullTag{};
}
Variant::Variant(const QDateTime &value)
{
    // Date and time are copied as they read, without converting between zones: 02:30 local time
    // stays 02:30.
    if (value.isValid())
        m_value = wallClock(value.date(), value.time());
    else
        m_value = NullTag{};
}
Variant::Variant(const QString &value) : m_value(value) {}
// Needed as a separate overload: without it a string literal would convert to bool in preference
// to QString.
Variant::Variant(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
Variant::Variant(const QByteArray &value) : m_value(value) {}

VarType Variant::type() const
{
    // Relies on the VarType enumerators standing in the same order as the alternatives of m_value;
    // change both together.
    return static_cast<VarType>(m_value.index());
}

// Boolean does not count as an integer, though toInt64 accepts it. operator== depends on this to
// keep True and 1 unequal.
bool Variant::isInteger() const
{
    switch (type()) {
    case VarType::Int8:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::UInt8:
    case VarType::UInt16:
    case VarType::UInt32:
        return true;
    default:
        return false;
    }
}

bool Variant::isNumeric() const
{
    const VarType t = type();
    return isInteger() || t == VarType::Double || t == VarType::Currency || t == VarType::Decimal;
}

// The names serve conversion messages. Date, Time and DateTime share one name, so the result
// cannot be mapped back to a type.
QString Variant::typeName(VarType type)
{
    switch (type) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::Int8:
        return QStringLiteral("ShortInt");
    case VarType::Int16:
        return QStringLiteral("SmallInt");
    case VarType::Int32:
        return QStringLiteral("Integer");
    case VarType::Int64:
        return QStringLiteral("Int64");
    case VarType::UInt8:
        return QStringLiteral("Byte");
    case VarType::UInt16:
        return QStringLiteral("Word");
    case VarType::UInt32:
        return QStringLiteral("LongWord");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::Decimal:
        return QStringLiteral("FMTBcd");
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return QStringLiteral("Date");
    case VarType::String:
        return QStringLiteral("String");
    case VarType::Bytes:
        return QStringLiteral("Array Byte");
    }
    return QStringLiteral("Unknown");
}

// Empty and Null both give blank text, so the result cannot tell them apart. Bytes are read as
// Latin-1, one character for each byte, which toBytes can turn back.
QString Variant::toText() const
{
    return std::visit(
        Overloaded{
            [](std::monostate) { return QString(); },
            [](NullTag) { return QString(); },
            [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
            [](std::int8_t v) { return QString::number(v); },
            [](std::int16_t v) { return QString::number(v); },
            [](std::int32_t v) { return QString::number(v); },
            [](std::int64_t v) { return QString::number(v); },
            [](std::uint8_t v) { return QString::number(v); },
            [](std::uint16_t v) { return QString::number(v); },
            [](std::uint32_t v) { return QString::number(v); },
            [](double v) { return doubleText(v); },
            [](Currency v) { return v.toString(); },
            [](const Decimal &v) { return v.toString(); },
            [](const QDate &v) { return v.toString(QStringLiteral("yyyy-MM-dd")); },
            [](const QTime &v) { return timeText(v); },
            [](const QDateTime &v) {
                // The blank between date and time is one of the separators parseDateTime accepts,
                // so this text can be read back.
                return v.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + timeText(v.time());
            },
            [](const QString &v) { return v; },
            [](const QByteArray &v) { return QString::fromLatin1(v); },
        },
        m_value);
}

// For callers to whom Null must not pass as blank text; apart from that check it equals toText.
QString Variant::toStringStrict() const
{
    if (isNull())
        failConversion(VarType::Null, QStringLiteral("String"));
    return toText();
}

Currency Variant::toCurrency() const
{
    switch (type()) {
    case VarType::Empty:
    case VarType::Null:
        return Currency();
    case VarType::Currency:
        return std::get<Currency>(m_value);
    case VarType::Decimal:
        return std::get<Decimal>(m_value).toCurrency();
    case VarType::Double:
        return Currency::fromDouble(std::get<double>(m_value));
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        // Fixed-point reading comes first so that plain decimal text does not pass through a
        // binary double. The second attempt serves other notations, such as "1e3".
        if (const auto c = Currency::fromString(text))
            return *c;
        if (const auto d = parseDouble(text))
            return Currency::fromDouble(*d);
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    case VarType::Bytes:
        failConversion(type(), QStringLiteral("Currency"));
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return Currency::fromDouble(toDouble());
    default:
        // Booleans and integers arrive here; 7 becomes 70000 ten-thousandths.
        return Currency::fromScaled(toInt64() * 10000);
    }
}

bool Variant::toBoolean() const
{
    switch (type()) {
    case VarType::Empty:
    case VarType::Null:
        return false;
    case VarType::Boolean:
        return std::get<bool>(m_value);
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        if (text.isEmpty())
            return false;
        // The first character alone decides, with no trimming: "Yes" and "true" are true, while
        // "1" and " T" are false. Bytes follow the same rule.
        const QChar c = text[0];
        return c == u'T' || c == u't' || c == u'Y' || c == u'y';
    }
    case VarType::Bytes: {
        const QByteArray &b = std::get<QByteArray>(m_value);
        return !b.isEmpty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y');
    }
    case VarType::Currency:
        // The raw count is tested, not toInt64, which would round 0.4 to 0 and make it false.
        return std::get<Currency>(m_value).scaled() != 0;
    case VarType::Decimal:
        return std::get<Decimal>(m_value).mantissa() != 0;
    case VarType::Double:
        return std::get<double>(m_value) != 0;
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        // Zero is the epoch at midnight, or midnight for a bare time; those give false.
        return toDouble() != 0;
    default:
        return toInt64() != 0;
    }
}

// Fractions round half away from zero, so 2.5 gives 3 and -2.5 gives -3, but text must already be
// a whole number. Dates and times round their day number, so a time from noon onwards can move the
// result to the next day.
std::int64_t Variant::toInt64() const
{
    return std::visit(
        Overloaded{
            [](std::monostate) -> std::int64_t { return 0; },
            [](NullTag) -> std::int64_t { failConversion(VarType::Null, QStringLiteral("Int64")); },
            [](bool v) -> std::int64_t { return v ? 1 : 0; },
            [](std::int8_t v) -> std::int64_t { return v; },
            [](std::int16_t v) -> std::int64_t { return v; },
            [](std::int32_t v) -> std::int64_t { return v; },
            [](std::int64_t v) -> std::int64_t { return v; },
            [](std::uint8_t v) -> std::int64_t { return v; },
            [](std::uint16_t v) -> std::int64_t { return v; },
            [](std::uint32_t v) -> std::int64_t { return v; },
            [](double v) -> std::int64_t {
                // The bound lies just under 2^63, about 9.223e18, so the rounded result fits in 64
                // bits.
                if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
                    throw ConversionError(QStringLiteral("%1 is not a valid integer value").arg(v));
                return std::llround(v);
            },
            [](Currency v) -> std::int64_t {
                // Rounds in integer arithmetic: 2.5 is held as 25000 with scale 4 and becomes 3.
                return static_cast<std::int64_t>(Decimal(v.scaled(), 4).rescaled(0).mantissa());
            },
            [](const Decimal &v) -> std::int64_t {
                // The mantissa has 128 bits, so the range must be checked before narrowing.
                const Int128 m = v.rescaled(0).mantissa();
                if (m > std::numeric_limits<std::int64_t>::max() ||
                    m < std::numeric_limits<std::int64_t>::min())
                    throw ConversionError(
                        QStringLiteral("%1 is not a valid integer value").arg(v.toString()));
                return static_cast<std::int64_t>(m);
            },
            [this](const QDate &) -> std::int64_t { return std::llround(toDouble()); },
            [this](const QTime &) -> std::int64_t { return std::llround(toDouble()); },
            [this](const QDateTime &) -> std::int64_t { return std::llround(toDouble()); },
            [](const QString &v) -> std::int64_t {
                if (const auto i = parseInteger(v))
                    return *i;
                throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(v));
            },
            [](const QByteArray &) -> std::int64_t {
                failConversion(VarType::Bytes, QStringLiteral("Int64"));
            },
        },
        m_value);
}

// Date types need their own cases here, because toInt64 calls back into this method for them; left
// to the default, the two would call each other without end.
double Variant::toDouble() const
{
    switch (type()) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        failConversion(VarType::Null, QStringLiteral("Double"));
    case VarType::Double:
        return std::get<double>(m_value);
    case VarType::Currency:
        return std::get<Currency>(m_value).toDouble();
    case VarType::Decimal:
        return std::get<Decimal>(m_value).toDouble();
    case VarType::Date:
        return static_cast<double>(OleEpoch.daysTo(std::get<QDate>(m_value)));
    case VarType::Time:
        // A bare time is its share of the day: 06:00 gives 0.25.
        return std::get<QTime>(m_value).msecsSinceStartOfDay() / 86400000.0;
    case VarType::DateTime:
        return oleDate(std::get<QDateTime>(m_value));
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        if (const auto d = parseDouble(text))
            return *d;
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    case VarType::Bytes:
        failConversion(VarType::Bytes, QStringLiteral("Double"));
    default:
        // Integers beyond 2^53 may lose their last digits in a double.
        return static_cast<double>(toInt64());
    }
}

Decimal Variant::toDecimal() const
{
    switch (type()) {
    case VarType::Empty:
        return Decimal();
    case VarType::Null:
        failConversion(VarType::Null, QStringLiteral("FMTBcd"));
    case VarType::Decimal:
        return std::get<Decimal>(m_value);
    case VarType::Currency:
        return Decimal::fromCurrency(std::get<Currency>(m_value));
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        // Reading the digits directly keeps them exact. Text in other notations goes through a
        // double and is held to 15 decimals.
        if (const auto d = Decimal::fromString(text))
            return *d;
        if (const auto f = parseDouble(text)) {
            if (const auto d = Decimal::fromDouble(*f, 15))
                return *d;
        }
        throw ConversionError(QStringLiteral("'%1' is not a valid BCD value").arg(text));
    }
    case VarType::Double:
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime: {
        const double v = toDouble();
        // Dates and times arrive as day numbers, so noon on 1899-12-31 becomes 1.5.
        if (const auto d = Decimal::fromDouble(v, 15))
            return *d;
        throw ConversionError(QStringLiteral("%1 is not a valid BCD value").arg(v));
    }
    case VarType::Bytes:
        failConversion(VarType::Bytes, QStringLiteral("FMTBcd"));
    default:
        return Decimal(toInt64(), 0);
    }
}

QDate Variant::toDate() const
{
    // Drops the time of day; a bare time yields the epoch date.
    return toDateTime().date();
}

QTime Variant::toTime() const
{
    switch (type()) {
    case VarType::Time:
        return std::get<QTime>(m_value);
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        // A bare time is tried before a full date-time, the reverse of toDateTime. "2024-05-01
        // 10:30" fails the first attempt and gives 10:30 from the second.
        const QTime t = parseTime(text);
        if (t.isValid())
            return t;
        const QDateTime dt = parseDateTime(text);
        if (dt.isValid())
            return dt.time();
        throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(text));
    }
    default:
        return toDateTime().time();
    }
}

// Numbers are taken as day numbers, so 1.25 gives 1899-12-31 06:00. A value without a date falls
// on the epoch day, and one without a time is set to midnight.
QDateTime Variant::toDateTime() const
{
    switch (type()) {
    case VarType::Empty:
        return wallClock(OleEpoch, QTime(0, 0));
    case VarType::Null:
        failConversion(VarType::Null, QStringLiteral("Date"));
    case VarType::Date:
        return wallClock(std::get<QDate>(m_value), QTime(0, 0));
    case VarType::Time:
        return wallClock(OleEpoch, std::get<QTime>(m_value));
    case VarType::DateTime:
        return std::get<QDateTime>(m_value);
    case VarType::String: {
        const QString &text = std::get<QString>(m_value);
        const QDateTime dt = parseDateTime(text);
        if (dt.isValid())
            return dt;
        const QTime t = parseTime(text);
        if (t.isValid())
            return wallClock(OleEpoch, t);
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    }
    case VarType::Bytes:
    case VarType::Boolean:
        // Boolean is refused explicitly; the default would turn True into day 1.
        failConversion(type(), QStringLiteral("Date"));
    default:
        return fromOleDate(toDouble());
    }
}

QByteArray Variant::toBytes() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::Null:
        failConversion(VarType::Null, QStringLiteral("Array Byte"));
    case VarType::Bytes:
        return std::get<QByteArray>(m_value);
    default:
        // Other types give the bytes of their text form. Characters outside Latin-1 do not survive
        // this.
        return toText().toLatin1();
    }
}

// Numbers of different types compare by value after conversion to a common type; anything else
// must match in type as well, so the text "5" differs from the integer 5, and a date from a
// date-time at its midnight.
bool Variant::operator==(const Variant &other) const
{
    if (isNumeric() && other.isNumeric()) {
        const VarType a = type();
        const VarType b = other.type();
        // Double takes precedence, so a Decimal compared with one is first reduced to double
        // precision.
        if (a == VarType::Double || b == VarType::Double)
            return toDouble() == other.toDouble();
        // Without a Double involved, the comparison stays in decimal and no binary rounding
        // enters.
        if (a == VarType::Decimal || b == VarType::Decimal || a == VarType::Currency ||
            b == VarType::Currency)
            return toDecimal() == other.toDecimal();
        // Both are integers here, and each integer type fits in 64 signed bits, so mixed signs and
        // widths compare correctly.
        return toInt64() == other.toInt64();
    }
    return m_value == other.m_value;
}

} // namespace plat
