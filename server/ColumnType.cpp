/*
 * Converts between SQLite's loosely typed storage and the typed values that record sets hold. A
 * declared SQL type is parsed into a ColumnType, which then steers both directions. Reading is
 * lenient: readColumn tries the form of the declared kind and falls back to whatever SQLite
 * stored. Writing is strict: coerceToColumn hands the value to one converter per kind, which
 * returns it in the column's form or fails through refuse with an error that names the field. The
 * only shared state is a small per-thread table of types already parsed.
 */
#include "server/ColumnType.h"

#include "platform/automation/AutomationError.h"
#include "platform/core/Characters.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace vantora {

namespace {

using Kind = ColumnType::Kind;
using plat::VarType;

// Does not return, so a converter may end with a call to it instead of a return value.
[[noreturn]] void refuse(const Column &column, const plat::Variant &value, const QString &reason)
{
    QString shown = value.type() == VarType::Bytes ? QStringLiteral("(binary)") : value.toText();
    // The three texts go in with one arg call, so a value that itself contains "%3" is not taken
    // for a placeholder.
    throw plat::AutomationError(QStringLiteral("Field '%1' cannot take the value '%2': %3")
                                    .arg(column.name, shown, reason));
}

// Counts the digits before the decimal point by cutting off the decimals first: mantissa 12345 at
// scale 2 becomes 123, which gives 3. An amount below one, such as 0.45, has 0 such digits.
int integerDigits(const plat::Decimal &d)
{
    // The counting loop runs only while the number is positive, so the sign has to go first.
    plat::Int128 m = d.mantissa() < 0 ? -d.mantissa() : d.mantissa();
    for (int i = 0; i < d.scale(); ++i)
        m /= 10;
    int digits = 0;
    while (m > 0) {
        m /= 10;
        ++digits;
    }
    return digits;
}

// Takes any value but binary data, in its text form; a Boolean is stored as T or F.
plat::Variant toText(const Column &column, const plat::Variant &value)
{
    QString text;
    switch (value.type()) {
    case VarType::Boolean:
        text = value.toBoolean() ? QStringLiteral("T") : QStringLiteral("F");
        break;
    case VarType::Bytes:
        refuse(column, value, QStringLiteral("binary data is no text"));
    default:
        text = value.toText();
    }
    // Width 0 means unlimited and skips the check. Longer text is refused rather than cut.
    if (column.type.width > 0 && plat::characterCount(text) > column.type.width)
        refuse(column, value,
               QStringLiteral("the text is longer than %1 characters").arg(column.type.width));
    return text;
}

plat::Variant toInteger(const Column &column, const plat::Variant &value)
{
    const VarType t = value.type();
    try {
        if (value.isInteger() || t == VarType::Boolean)
            return value.toInt64();
        // Text and non-integer numbers go through Decimal to find a fraction: 12.5 no longer
        // equals itself once rescaled to no decimals, so it is refused instead of being rounded
        // silently.
        if (t == VarType::String || value.isNumeric()) {
            const plat::Decimal d = value.toDecimal();
            if (d.rescaled(0) != d)
                refuse(column, value, QStringLiteral("the field holds whole numbers only"));
            return value.toInt64();
        }
    } catch (const plat::AutomationError &) {
        // A refusal raised inside the try block already has its full message; the handler below
        // would wrap it in a second one.
        throw;
    } catch (const plat::Exception &e) {
        // A failed conversion, such as letters in a number, is reported under the field's name
        // with the converter's own reason.
        refuse(column, value, e.Message());
    }
    // Reached by kinds that are no number at all, such as dates and binary data.
    refuse(column, value, QStringLiteral("the field holds whole numbers only"));
}

// Brings the amount to the column's scale first and then checks its size, so the check applies to
// the very value that is returned.
plat::Variant toDecimal(const Column &column, const plat::Variant &value)
{
    const VarType t = value.type();
    if (t != VarType::String && !value.isNumeric())
        refuse(column, value, QStringLiteral("the field holds amounts only"));
    plat::Decimal d;
    try {
        d = value.toDecimal().rescaled(column.type.scale);
    } catch (const plat::Exception &e) {
        refuse(column, value, e.Message());
    }
    // The decimals take their share of the precision: DECIMAL(5,2) leaves 5 - 2 = 3 digits before
    // the point, so 999.99 fits and 1000.00 is refused. Precision 0 turns the check off.
    if (column.type.precision > 0 && integerDigits(d) > column.type.precision - column.type.scale)
        refuse(column, value,
               QStringLiteral("the amount does not fit in %1 digits with %2 decimals")
                   .arg(column.type.precision)
                   .arg(column.type.scale));
    return d;
}

// The kind is checked first, so that a plain number is not read as a date. A DateTime loses its
// time of day, since the result is a QDate.
plat::Variant toDate(const Column &column, const plat::Variant &value)
{
    const VarType t = value.type();
    if (t != VarType::String && t != VarType::Date && t != VarType::DateTime)
        refuse(column, value, QStringLiteral("the field holds dates only"));
    try {
        const QDate date = value.toDate();
        if (!date.isValid())
            refuse(column, value, QStringLiteral("it is no valid date"));
        return date;
    } catch (const plat::AutomationError &) {
        // Keeps the message of the refusal above, as in toInteger.
        throw;
    } catch (const plat::Exception &e) {
        refuse(column, value, e.Message());
    }
}

plat::Variant toReal(const Column &column, const plat::Variant &value)
{
    if (value.type() != VarType::String && !value.isNumeric())
        refuse(column, value, QStringLiteral("the field holds numbers only"));
    try {
        return value.toDouble();
    } catch (const plat::Exception &e) {
        refuse(column, value, e.Message());
    }
}

} // namespace

ColumnType ColumnType::fromDeclaration(const QString &declaredType)
{
    // Captures the type name, then an optional length or precision, then an optional scale:
    // "DECIMAL(18,2)" gives DECIMAL, 18 and 2. The name may hold spaces but no digits or
    // underscores; a declaration that does not match stays Unknown.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    ColumnType type;
    const auto match = pattern.match(declaredType);
    if (!match.hasMatch())
        return type;
    const QString name = match.captured(1).toUpper();
    // A group that is absent from the declaration is captured as empty text, which converts to 0.
    // VARCHAR without a length therefore ends up with width 0, unlimited.
    const int first = match.captured(2).toInt();
    const int second = match.captured(3).toInt();
    // Matching on a part of the name covers variants such as VARCHAR and NCHAR here, and BIGINT
    // and SMALLINT in the next branch.
    if (name.contains(QLatin1String("CHAR")) || name == QLatin1String("TEXT") ||
        name == QLatin1String("CLOB")) {
        type.kind = Kind::Text;
        type.width = first;
    } else if (name.contains(QLatin1String("INT"))) {
        type.kind = Kind::Integer;
    } else if (name == QLatin1String("DECIMAL") || name == QLatin1String("NUMERIC")) {
        type.kind = Kind::Decimal;
        // A bare DECIMAL gets 18 digits and, as its scale was not given either, no decimals.
        type.precision = first > 0 ? first : 18;
        type.scale = second;
    } else if (name == QLatin1String("DATE")) {
        type.kind = Kind::Date;
    } else if (name == QLatin1String("REAL") || name.startsWith(QLatin1String("DOUBLE")) ||
               name == QLatin1String("FLOAT")) {
        type.kind = Kind::Real;
    } else if (name == QLatin1String("BLOB")) {
        type.kind = Kind::Blob;
    }
    return type;
}

ColumnType ColumnType::fromDeclared(const char *declaredType)
{
    if (!declaredType)
        return {};
    // Per thread, so that connections of other threads need no lock; the bound only matters
    // for a program that reads ever new schemas.
    constexpr int MaxKept = 256;
    thread_local QHash<QByteArray, ColumnType> known;
    // Borrows SQLite's text for the lookup, so that a type already known costs no copy.
    const QByteArray key = QByteArray::fromRawData(declaredType, qsizetype(qstrlen(declaredType)));
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    // The whole table is dropped when full; types still in use are simply parsed again.
    if (known.size() >= MaxKept)
        known.clear();
    const ColumnType type = fromDeclaration(QString::fromUtf8(key));
    // The stored key needs its own copy of the text: the borrowed bytes belong to SQLite and may
    // be gone when the statement is.
    known.insert(QByteArray(key.constData(), key.size()), type);
    return type;
}

plat::Variant readColumn(sqlite3_stmt *stmt, int index, const ColumnType &type)
{
    // Asked before any value is fetched, because SQLite leaves the reported type undefined once a
    // fetch has converted the value.
    const int storage = sqlite3_column_type(stmt, index);
    if (storage == SQLITE_NULL)
        return plat::Variant::null();
    const auto text = [&] {
        // The text is fetched before its length, since this call may convert the value to UTF-8
        // and the byte count must be that of the converted form.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt, index));
    };
    switch (type.kind) {
    case Kind::Text:
        return text();
    case Kind::Integer:
        if (storage == SQLITE_INTEGER)
            return std::int64_t(sqlite3_column_int64(stmt, index));
        break;
    case Kind::Decimal:
        // A whole number is stored without decimals, so 12 in a column of scale 2 is read as
        // 12.00.
        if (storage == SQLITE_INTEGER)
            return plat::Decimal(sqlite3_column_int64(stmt, index), 0).rescaled(type.scale);
        if (storage == SQLITE_FLOAT) {
            // A floating-point value that gives no Decimal at this scale is left to the fallback
            // below, which returns it as a double.
            if (const auto d =
                    plat::Decimal::fromDouble(sqlite3_column_double(stmt, index), type.scale))
                return *d;
        }
        break;
    case Kind::Date:
        if (storage == SQLITE_TEXT) {
            // The first ten characters hold the ISO date; a time behind them is ignored. Text that
            // gives no valid date is returned as text by the fallback.
            const QDate date = QDate::fromString(text().left(10), Qt::ISODate);
            if (date.isValid())
                return date;
        }
        break;
    case Kind::Real:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, index);
        break;
    case Kind::Blob:
    case Kind::Unknown:
        break;
    }
    // A value whose storage does not fit its declared type is passed on as SQLite holds it.
    switch (storage) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, index);
    case SQLITE_BLOB:
        // Copies the bytes, because SQLite's buffer lasts only until the statement moves on.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, index)),
                          sqlite3_column_bytes(stmt, index));
    // Only text is left here, as NULL returned at the top.
    default:
        return text();
    }
}

plat::Variant coerceToColumn(const Column &column, const plat::Variant &value)
{
    if (value.isMissing())
        return plat::Variant::null();
    const Kind kind = column.type.kind;
    // A blank entry in a number, date or blob column means no value. Text columns keep it, and so
    // do columns of unknown type, where it may be meant.
    if (kind != Kind::Text && kind != Kind::Unknown && value.type() == VarType::String &&
        value.toText().trimmed().isEmpty())
        return plat::Variant::null();
    switch (kind) {
    case Kind::Text:
        return toText(column, value);
    case Kind::Integer:
        return toInteger(column, value);
    case Kind::Decimal:
        return toDecimal(column, value);
    case Kind::Date:
        return toDate(column, value);
    case Kind::Real:
        return toReal(column, value);
    case Kind::Blob:
        return value.toBytes();
    case Kind::Unknown:
        break;
    }
    // With no declared type to hold it to, the value passes unchanged.
    return value;
}

} // namespace vantora
