#pragma once

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace plat {

enum class VarType {
    Empty, // unassigned
    Null,
    Boolean,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    Double,
    Currency,
    Decimal,
    Date,
    Time,
    DateTime,
    String,
    Bytes,
};

// A late-bound value as automation and datasets pass it around. Empty (never assigned) and
// Null (assigned "no value") are distinct.
class Variant
{
public:
    Variant() = default; // Empty
    static Variant null();

    Variant(bool value);
    Variant(std::int8_t value);
    Variant(std::int16_t value);
    Variant(std::int32_t value);
    Variant(std::int64_t value);
    Variant(std::uint8_t value);
    Variant(std::uint16_t value);
    Variant(std::uint32_t value);
    Variant(double value);
    Variant(Currency value);
    Variant(const Decimal &value);
    Variant(const QDate &value);
    Variant(const QTime &value);     // time of day, millisecond precision
    Variant(const QDateTime &value); // held as local wall-clock time without a zone
    Variant(const QString &value);
    Variant(const char16_t *value) : Variant(QString::fromUtf16(value)) {}
    // Text in UTF-8. Without it a narrow literal would turn into the Boolean true.
    Variant(const char *utf8);
    Variant(const QByteArray &value);

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    // Empty or Null.
    bool isMissing() const { return isEmpty() || isNull(); }
    bool isInteger() const; // a whole-number type (not Boolean)
    bool isNumeric() const; // an integer, Double, Currency or Decimal
    // Name of the type as error messages spell it: "Null", "Empty", "String", "Integer", ...
    static QString typeName(VarType type);

    // As text: Null and Empty give the empty text; numbers in plain decimal with '.',
    // dates "yyyy-MM-dd", times "hh:mm:ss" (".zzz" when not 0), date-times both joined by a blank,
    // Booleans "True"/"False", bytes as Latin-1.
    QString toText() const;
    // As text, but Null fails with VariantConversionError (Empty still gives the empty text).
    QString toStringStrict() const;
    // As a currency amount: rounded to four decimals; Null and Empty give 0; a text that is no
    // number fails with ConversionError.
    Currency toCurrency() const;
    // As a Boolean: true when the text begins with T, t, Y or y; Null and Empty give false.
    bool toBoolean() const;
    // Numbers: Null fails with VariantConversionError, a text that is no number with
    // ConversionError.
    std::int64_t toInt64() const;
    double toDouble() const;
    Decimal toDecimal() const;
    // Dates and times; texts in ISO form are accepted. Null fails with VariantConversionError.
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    // Same type and same value (numbers of different kinds compare by value).
    bool operator==(const Variant &other) const;

private:
    struct NullTag
    {
        bool operator==(const NullTag &) const = default;
    };
    using Storage =
        std::variant<std::monostate, NullTag, bool, std::int8_t, std::int16_t, std::int32_t,
                     std::int64_t, std::uint8_t, std::uint16_t, std::uint32_t, double, Currency,
                     Decimal, QDate, QTime, QDateTime, QString, QByteArray>;
    Storage m_value;
};

} // namespace plat
