/*
 * Turns values into text for showing and for editing, and orders them. CellText and EditText share
 * the decoding of bytes and the locale's decimal sign, but only CellText applies a display format,
 * joins lines and drops a decimal's trailing zeros. A missing value gives empty text in both and
 * sorts first in CompareValues, which compares the values and not their formatted text.
 */
#include "platform/widgets/CellText.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/widgets/FormatFloat.h"

#include <QLocale>

namespace plat {
namespace {

QString bytesAsText(const QByteArray &bytes, FieldType type)
{
    // The length is counted in 16-bit units, so an odd last byte is left out.
    if (type == FieldType::WideMemo)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                  bytes.size() / 2);
    return fromAnsi(bytes);
}

QString localNumber(const Variant &value)
{
    QString text = value.toText();
    // Only the decimal sign is exchanged; no group separators are added. With a decimal comma
    // "1234.5" becomes "1234,5".
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString withoutTrailingZeros(QString text)
{
    // Without this check the zeros of a whole number would go too, and "100" would become "1".
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // "1.500" has ended as "1.5" by now, but "2.00" as "2.", whose point must go as well.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString EditText(const Variant &value, FieldType type)
{
    if (value.isMissing())
        return {};
    if (value.type() == VarType::Bytes)
        return bytesAsText(value.toBytes(), type);
    // Booleans are kept out of the number path and take their plain text.
    if (value.isNumeric() && value.type() != VarType::Boolean)
        return localNumber(value);
    return value.toText();
}

QString CellText(const Variant &value, FieldType type, const QString &displayFormat, bool oneLine)
{
    if (value.isMissing())
        return {};
    const QLocale locale;
    switch (value.type()) {
    case VarType::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case VarType::DateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case VarType::Time:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case VarType::Boolean:
        return value.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Bytes:
        // Bytes count as text when the field is no blob at all or is one of the memo types; other
        // blobs show only a placeholder.
        if (!isBlobType(type) || type == FieldType::Memo || type == FieldType::WideMemo ||
            type == FieldType::FmtMemo) {
            QString text = bytesAsText(value.toBytes(), type);
            if (oneLine) {
                // The pair is replaced first, so a Windows line break gives one blank and not two.
                text.replace(QLatin1String("\r\n"), QLatin1String(" "));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            }
            return text;
        }
        return QStringLiteral("(BLOB)");
    case VarType::String:
        if (oneLine && (type == FieldType::Memo || type == FieldType::WideMemo)) {
            QString text = value.toText();
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            return text;
        }
        return value.toText();
    default:
        break;
    }
    if (value.isNumeric()) {
        // A format takes precedence for every numeric type, and the value passes through double on
        // the way to it.
        if (!displayFormat.isEmpty())
            return FormatFloat(displayFormat, value.toDouble());
        // Without a format a number shows in its shortest form, as floats and currency values
        // already do: a decimal field's scale ("1.00000000") is no part of its value.
        if (value.type() == VarType::Decimal)
            return localNumber(Variant(withoutTrailingZeros(value.toText())));
        return localNumber(value);
    }
    return value.toText();
}

int CompareValues(const Variant &a, const Variant &b)
{
    // Two missing values are equal; a single missing one comes before any present value.
    const bool aMissing = a.isMissing();
    const bool bMissing = b.isMissing();
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : (aMissing ? -1 : 1);
    // Going through double lets numbers of different types be compared, such as an integer with a
    // decimal.
    if (a.isNumeric() && b.isNumeric()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const VarType ta = a.type();
    if (ta == b.type() && (ta == VarType::Date || ta == VarType::DateTime || ta == VarType::Time)) {
        // All three kinds become a QDateTime so that one comparison serves them. Dates are taken
        // at the start of the day, and times are set on the same arbitrary day, so only the time
        // decides.
        const QDateTime x = ta == VarType::Date   ? QDateTime(a.toDate(), QTime())
                            : ta == VarType::Time ? QDateTime(QDate(2000, 1, 1), a.toTime())
                                                  : a.toDateTime();
        const QDateTime y = ta == VarType::Date   ? QDateTime(b.toDate(), QTime())
                            : ta == VarType::Time ? QDateTime(QDate(2000, 1, 1), b.toTime())
                                                  : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Values of unlike types also end here and compare by their text. The result may be any
    // negative or positive number, so callers should test only its sign.
    return QString::compare(a.toText(), b.toText(), Qt::CaseInsensitive);
}

} // namespace plat
