/*
 * Keeps a running count, sum, minimum and maximum of a column's numeric values. Whole numbers,
 * decimals and currency add up exactly as a 128-bit mantissa with a scale, while doubles go into a
 * separate floating total. The two totals are joined only when sum() is asked for, and average()
 * builds on that.
 */
#include "platform/widgets/ColumnSummary.h"

#include "platform/core/Variant.h"

namespace plat {
namespace {

// 10^n without overflow, nullopt when it does not fit.
std::optional<Int128> scaledBy(Int128 value, int decimals)
{
    for (int i = 0; i < decimals; ++i) {
        if (__builtin_mul_overflow(value, Int128(10), &value))
            return std::nullopt;
    }
    return value;
}

} // namespace

bool ColumnSummary::Number::operator<(const Number &other) const
{
    // At equal scales the mantissas order as the values do: 12.50 and 12.75 compare as 1250 and
    // 1275.
    if (exact && other.exact) {
        if (decimal.scale() == other.decimal.scale())
            return decimal.mantissa() < other.decimal.mantissa();
        return (decimal <=> other.decimal) == std::partial_ordering::less;
    }
    return toDouble() < other.toDouble();
}

void ColumnSummary::add(const Variant &value)
{
    // Skipped values are not counted either, so they do not pull the average down.
    if (value.isMissing() || !value.isNumeric())
        return;
    Number number;
    switch (value.type()) {
    case VarType::Double:
        number.floating = value.toDouble();
        m_floating += number.floating;
        break;
    case VarType::Decimal:
    case VarType::Currency:
        number.exact = true;
        number.decimal = value.toDecimal();
        break;
    default: // whole numbers
        number.exact = true;
        number.decimal = Decimal(value.toInt64(), 0);
        break;
    }
    if (number.exact)
        addExact(number.decimal);
    // The first value becomes both minimum and maximum, which is why the count goes up only after
    // these tests.
    if (m_values == 0 || number < m_min)
        m_min = number;
    if (m_values == 0 || m_max < number)
        m_max = number;
    ++m_values;
}

void ColumnSummary::addExact(const Decimal &value)
{
    // Both parts are brought to the larger scale; a total that would not fit goes on in
    // floating point.
    const int scale = std::max(m_scale, value.scale());
    // Adding 0.25 to a total of 1.5 raises 15 at scale 1 to 150 at scale 2, and 150 + 25 gives
    // 175, or 1.75.
    const auto total = scaledBy(m_exact, scale - m_scale);
    const auto part = scaledBy(value.mantissa(), scale - value.scale());
    Int128 sum = 0;
    if (total && part && !__builtin_add_overflow(*total, *part, &sum)) {
        m_exact = sum;
        m_scale = scale;
        m_anyExact = true;
        return;
    }
    // The exact total is still as it was, so only this value moves to the floating part and later
    // ones may again be added exactly.
    m_floating += value.toDouble();
}

std::optional<double> ColumnSummary::sum() const
{
    if (m_values == 0)
        return std::nullopt;
    if (!m_anyExact)
        return m_floating;
    return Decimal(m_exact, m_scale).toDouble() + m_floating;
}

std::optional<double> ColumnSummary::min() const
{
    return m_values > 0 ? std::optional(m_min.toDouble()) : std::nullopt;
}

std::optional<double> ColumnSummary::max() const
{
    return m_values > 0 ? std::optional(m_max.toDouble()) : std::nullopt;
}

std::optional<double> ColumnSummary::average() const
{
    const auto total = sum();
    // A total exists only when at least one value was counted, so the divisor is not zero.
    return total ? std::optional(*total / m_values) : std::nullopt;
}

} // namespace plat
