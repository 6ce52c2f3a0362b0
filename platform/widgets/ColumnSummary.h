#pragma once

#include "platform/core/Currency.h"

#include <optional>

namespace plat {

class Variant;

// The running summary of a footer cell's numbers. Whole numbers, currency amounts and decimals
// are added exactly in fixed point, so a total reads the same whatever the order of the rows and
// costs no conversion per row; floating-point values are added as they are.
class ColumnSummary
{
public:
    // Missing and non-numeric values are left out.
    void add(const Variant &value);
    // How many values were added.
    int values() const { return m_values; }
    // Each is nullopt while no value was added.
    std::optional<double> sum() const;
    std::optional<double> min() const;
    std::optional<double> max() const;
    std::optional<double> average() const;

private:
    // One value as it was given: exact, or floating point.
    struct Number
    {
        bool exact = false;
        Decimal decimal;
        double floating = 0;
        double toDouble() const { return exact ? decimal.toDouble() : floating; }
        bool operator<(const Number &other) const;
    };
    void addExact(const Decimal &value);

    Int128 m_exact = 0; // the exact part of the sum, at m_scale decimals
    int m_scale = 0;
    bool m_anyExact = false;
    double m_floating = 0; // the floating-point part of the sum
    int m_values = 0;
    Number m_min;
    Number m_max;
};

} // namespace plat
