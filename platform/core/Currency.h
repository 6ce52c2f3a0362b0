#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace plat {

__extension__ typedef __int128 Int128;

// Fixed point with exactly four decimals, held as a 64-bit count of ten-thousandths.
class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromScaled(std::int64_t tenThousandths)
    {
        return Currency(tenThousandths);
    }
    // Rounded half away from zero to four decimals.
    static Currency fromDouble(double value);
    // Plain decimal text ("-12.345678", "7", " 3.5"); more than four decimals are rounded.
    static std::optional<Currency> fromString(QStringView text);

    constexpr std::int64_t scaled() const { return m_scaled; }
    double toDouble() const;
    // Shortest plain text: "4.1235", "0.5", "-3", "0".
    QString toString() const;

    Currency operator+(Currency other) const { return Currency(m_scaled + other.m_scaled); }
    Currency operator-(Currency other) const { return Currency(m_scaled - other.m_scaled); }
    auto operator<=>(const Currency &) const = default;

private:
    constexpr explicit Currency(std::int64_t scaled) : m_scaled(scaled) {}
    std::int64_t m_scaled = 0;
};

// Fixed-point decimal of up to 32 significant digits with a scale of 0 to 32.
class Decimal
{
public:
    static constexpr int MaxDigits = 32;

    Decimal() = default;
    Decimal(Int128 mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}
    static Decimal fromCurrency(Currency value) { return Decimal(value.scaled(), 4); }
    static std::optional<Decimal> fromDouble(double value, int scale);
    // Plain decimal text with an optional sign and one '.'; nullopt when it is no number or
    // holds more than 32 digits.
    static std::optional<Decimal> fromString(QStringView text);

    Int128 mantissa() const { return m_mantissa; }
    int scale() const { return m_scale; }
    // Rounded half away from zero when the scale shrinks.
    Decimal rescaled(int scale) const;
    double toDouble() const;
    Currency toCurrency() const;
    // Plain text with exactly scale() decimals: "0.50", "-0.50", "12".
    QString toString() const;

    // Exact sum at the larger of the two scales.
    Decimal operator+(const Decimal &other) const;
    bool operator==(const Decimal &other) const;
    std::partial_ordering operator<=>(const Decimal &other) const;

private:
    Int128 m_mantissa = 0;
    int m_scale = 0;
};

} // namespace plat
