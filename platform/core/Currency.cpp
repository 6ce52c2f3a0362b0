/*
 * Does exact decimal arithmetic on scaled integers: Currency is a 64-bit count of ten-thousandths,
 * Decimal a 128-bit mantissa with a scale. Text is parsed into a Decimal first, and a nonzero
 * double goes through 15-digit text to get there, so both round by the same decimal rules. Changes
 * of scale meet in rescaled and divRound, which round half away from zero. Malformed text gives
 * nullopt, while a value that does not fit in a conversion between the types raises
 * ConversionError.
 */
#include "platform/core/Currency.h"

#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace plat {

namespace {

// The caller keeps n at 38 or below; 10^39 no longer fits in 128 bits.
Int128 pow10(int n)
{
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

constexpr int MaxInt128Digits = 38;

// Zero has no digits here, so it can be rescaled to any permitted scale.
int digitCount(Int128 v)
{
    if (v < 0)
        v = -v;
    int n = 0;
    while (v != 0) {
        v /= 10;
        ++n;
    }
    return n;
}

// Divides by 10^n, rounding half away from zero.
Int128 divRound(Int128 v, int n)
{
    if (n <= 0)
        return v;
    // The largest 128-bit value, about 1.7e38, is less than half of 10^39, so it rounds to 0.
    if (n > MaxInt128Digits)
        return 0;
    const Int128 p = pow10(n);
    // Division truncates toward zero and the remainder takes the sign of v. For -12345 and n = 1,
    // q is -1234 and r is -5; twice 5 reaches 10, so q becomes -1235.
    Int128 q = v / p;
    const Int128 r = v % p;
    const Int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= p)
        q += (v < 0) ? -1 : 1;
    return q;
}

// Parses plain decimal text into digits and scale; nullopt when malformed or longer than maxDigits
// significant digits.
std::optional<Decimal> parseDecimal(QStringView text, int maxDigits)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    Int128 mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        // Leading zeros use up no digits. In "0.05" the first zero is skipped, the one after the
        // point only raises the scale, and the 5 gives mantissa 5 with scale 2.
        if (mantissa == 0 && c == u'0' && !point)
            continue;
        if (point && scale >= Decimal::MaxDigits)
            return std::nullopt;
        if (digits >= maxDigits && !(mantissa == 0 && c == u'0'))
            return std::nullopt;
        if (mantissa != 0 || c != u'0')
            ++digits;
        mantissa = mantissa * 10 + (c.unicode() - u'0');
        if (point)
            ++scale;
    }
    // Refuses empty text, a lone sign and a lone point; "5." and ".5" both pass.
    if (!anyDigit)
        return std::nullopt;
    return Decimal(negative ? -mantissa : mantissa, scale);
}

QString mantissaText(Int128 v, int scale)
{
    const bool negative = v < 0;
    if (negative)
        v = -v;
    QByteArray digits;
    while (v != 0) {
        digits.prepend(char('0' + int(v % 10)));
        v /= 10;
    }
    // Pads until a digit stands before the point: mantissa 5 with scale 2 becomes "005" and then
    // "0.05". Zero, which gave no digits above, becomes "0".
    while (digits.size() <= scale)
        digits.prepend('0');
    if (scale > 0)
        digits.insert(digits.size() - scale, '.');
    if (negative)
        digits.prepend('-');
    return QString::fromLatin1(digits);
}

// Fifteen significant digits: what a double reliably holds, so 1.23455 rounds as written.
QString doubleText(double value)
{
    // The value must not be zero, whose logarithm is infinite; both callers deal with zero first.
    // For 1234.5 the logarithm's floor is 3, which leaves 11 decimals. The format is 'f' because
    // parseDecimal reads no exponents.
    const int decimals = 14 - int(std::floor(std::log10(std::fabs(value))));
    return QString::number(value, 'f', std::clamp(decimals, 0, Decimal::MaxDigits));
}

} // namespace

// --- Currency ---

Currency Currency::fromDouble(double value)
{
    // The bound keeps the value times 10000 within 64 bits.
    if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.0)
        throw ConversionError(QStringLiteral("%1 is not a valid currency value").arg(value));
    if (value == 0)
        return Currency();
    const auto decimal = Decimal::fromString(doubleText(value));
    if (!decimal)
        return Currency(std::llround(value * 10000.0));
    return decimal->toCurrency();
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    const auto decimal = parseDecimal(text, Decimal::MaxDigits);
    if (!decimal)
        return std::nullopt;
    // "1.23455" has mantissa 123455 and scale 5; brought to scale 4 it rounds to 12346, that is
    // 1.2346.
    const Int128 m = decimal->rescaled(4).mantissa();
    if (m > std::numeric_limits<std::int64_t>::max() ||
        m < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return Currency(static_cast<std::int64_t>(m));
}

double Currency::toDouble() const
{
    return static_cast<double>(m_scaled) / 10000.0;
}

QString Currency::toString() const
{
    // The text starts with four decimals, so stripping zeros stops at the point at the latest:
    // "100.0000" becomes "100." and then "100".
    QString text = mantissaText(m_scaled, 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0")
        return QStringLiteral("0");
    return text;
}

// --- Decimal ---

std::optional<Decimal> Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value) || scale < 0 || scale > MaxDigits)
        return std::nullopt;
    if (value == 0)
        return Decimal(0, scale);
    if (std::fabs(value) >= 1e32)
        return std::nullopt;
    const auto parsed = parseDecimal(doubleText(value), MaxInt128Digits);
    if (!parsed)
        return std::nullopt;
    const Decimal r = parsed->rescaled(scale);
    // The digit limit applies to the result at the requested scale, not to the text it came from.
    if (digitCount(r.mantissa()) > MaxDigits)
        return std::nullopt;
    return r;
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    return parseDecimal(text, MaxDigits);
}

// Clamps the scale to 0..MaxDigits. A smaller scale rounds; a larger one is exact, as 1.5 at scale
// 4 turns mantissa 15 into 15000, but throws when the mantissa would need more than 38 digits.
Decimal Decimal::rescaled(int scale) const
{
    if (scale < 0)
        scale = 0;
    if (scale > MaxDigits)
        scale = MaxDigits;
    if (scale == m_scale)
        return *this;
    if (scale < m_scale)
        return Decimal(divRound(m_mantissa, m_scale - scale), scale);
    const int grow = scale - m_scale;
    if (digitCount(m_mantissa) + grow > MaxInt128Digits)
        throw ConversionError(
            QStringLiteral("%1 does not fit %2 decimals").arg(toString()).arg(scale));
    return Decimal(m_mantissa * pow10(grow), scale);
}

double Decimal::toDouble() const
{
    // A mantissa of at most 53 bits and a power of ten up to 1e22 are both exact doubles, and one
    // division of exact doubles rounds correctly: the nearest double to the decimal, as reading
    // its text gives it, without the text.
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr Int128 ExactMantissa = Int128(1) << 53;
    if (m_scale >= 0 && m_scale < int(std::size(PowersOfTen)) && m_mantissa <= ExactMantissa &&
        m_mantissa >= -ExactMantissa)
        return static_cast<double>(m_mantissa) / PowersOfTen[m_scale];
    // from_chars always reads a point; strtod would follow the C locale, which the application
    // object sets from the environment (a decimal comma in many locales).
    const QByteArray text = toString().toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

Currency Decimal::toCurrency() const
{
    const Int128 m = (m_scale >= 4) ? divRound(m_mantissa, m_scale - 4) : rescaled(4).mantissa();
    if (m > std::numeric_limits<std::int64_t>::max() ||
        m < std::numeric_limits<std::int64_t>::min())
        throw ConversionError(QStringLiteral("%1 is not a valid currency value").arg(toString()));
    return Currency::fromScaled(static_cast<std::int64_t>(m));
}

QString Decimal::toString() const
{
    return mantissaText(m_mantissa, m_scale);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    // The larger scale is used so that neither operand is rounded: 1.5 + 0.25 adds 150 and 25 to
    // give 175 at scale 2.
    const int scale = std::max(m_scale, other.m_scale);
    return Decimal(rescaled(scale).m_mantissa + other.rescaled(scale).m_mantissa, scale);
}

bool Decimal::operator==(const Decimal &other) const
{
    // Compares values, not representations: 1.0 and 1.00 are equal although their scales differ.
    return (*this <=> other) == std::partial_ordering::equivalent;
}

std::partial_ordering Decimal::operator<=>(const Decimal &other) const
{
    // Integer parts first, then the fractions aligned to 32 decimals: no step can overflow.
    const Int128 ia = m_mantissa / pow10(m_scale);
    const Int128 ib = other.m_mantissa / pow10(other.m_scale);
    if (ia != ib)
        return ia < ib ? std::partial_ordering::less : std::partial_ordering::greater;
    // The remainder keeps the sign of its mantissa, so -0.5 and 0.25, whose integer parts are both
    // 0, still compare correctly.
    const Int128 fa = (m_mantissa % pow10(m_scale)) * pow10(MaxDigits - m_scale);
    const Int128 fb = (other.m_mantissa % pow10(other.m_scale)) * pow10(MaxDigits - other.m_scale);
    if (fa == fb)
        return std::partial_ordering::equivalent;
    return fa < fb ? std::partial_ordering::less : std::partial_ordering::greater;
}

} // namespace plat
