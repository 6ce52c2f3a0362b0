/*
 * Turns a double into display text by a sectioned number format. FormatFloat picks a section by
 * sign, analyse counts its placeholders, roundedDigits produces the decimal digits, and
 * applySection walks the section again to merge digits with literal text. The zero section can
 * only be chosen after rounding, since a small nonzero value may round to zero. splitSections,
 * analyse and applySection track quotes in the same way; if one differed, the counts would stop
 * matching the placeholders being filled.
 */
#include "platform/widgets/FormatFloat.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace plat {
namespace {

// Splits at ';' outside quotes.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The quotes stay in the section text, because analyse and applySection must still see
            // which characters are literal. An opening quote without a partner makes the rest of
            // the format literal, any ';' included.
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so the list has at least one entry and sections.at(0) is valid.
    sections << current;
    return sections;
}

// What one section asks for.
struct SectionLayout
{
    int intPlaceholders = 0;
    int minIntDigits = 0; // placeholders from the first '0' up to the decimal point
    int maxDecimals = 0;
    int minDecimals = 0; // up to and including the last '0' after the point
    bool thousands = false;
    bool hasPoint = false;
};

SectionLayout analyse(const QString &section)
{
    SectionLayout layout;
    QChar quote;
    bool afterPoint = false;
    int firstZero = -1;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++layout.maxDecimals;
                // "0.0#" ends with maxDecimals 2 and minDecimals 1.
                if (c == QLatin1Char('0'))
                    layout.minDecimals = layout.maxDecimals;
            } else {
                // Digits are forced from the first '0' on: "#,##0" has firstZero 3 of 4
                // placeholders, so minIntDigits is 1, while "0##" gives 3.
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = layout.intPlaceholders;
                ++layout.intPlaceholders;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            layout.hasPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            layout.thousands = true;
        }
    }
    if (firstZero >= 0)
        layout.minIntDigits = layout.intPlaceholders - firstZero;
    return layout;
}

// |value| rounded to `decimals`, as integer digits (no leading zeros) and exactly `decimals`
// fraction digits. Rounds the decimal text of 15 significant digits, not the binary value, so
// 1.005 gives 1.01.
void roundedDigits(double value, int decimals, QString &intDigits, QString &fracDigits)
{
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const int ePos = sci.indexOf(QLatin1Char('e'));
    QString mantissa = sci.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();

    // digits with the decimal point after position `pointPos`
    QString digits = mantissa;
    int pointPos = exponent + 1;
    // Values below 1 get leading zeros so that one digit stands before the point: 0.05 has
    // exponent -2 and pointPos -1, so two zeros go in front and "005..." reads as 0.05.
    if (pointPos <= 0) {
        digits = QString(-pointPos + 1, QLatin1Char('0')) + digits;
        pointPos = 1;
    }
    if (digits.size() < pointPos + decimals)
        digits += QString(pointPos + decimals - digits.size(), QLatin1Char('0'));

    // For 1.005 at two decimals keep is 3, the digit at index 3 is '5', and "100" becomes "101",
    // read as 1.01.
    const int keep = pointPos + decimals;
    const bool roundUp = digits.size() > keep && digits.at(keep) >= QLatin1Char('5');
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // The carry ran through all kept digits: 9.99 at one decimal is "99", turns to "00" and
        // then "100" with the point after two digits, giving 10.0.
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointPos;
        }
    }
    intDigits = digits.left(pointPos);
    fracDigits = digits.mid(pointPos);
    // A zero integer part becomes an empty string, which allZero and the padding in applySection
    // rely on.
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
}

bool allZero(const QString &intDigits, const QString &fracDigits)
{
    return intDigits.isEmpty() && fracDigits.count(QLatin1Char('0')) == fracDigits.size();
}

QString applySection(const QString &section, const SectionLayout &layout,
                     const QString &intDigitsIn, const QString &fracDigitsIn, bool minusSign)
{
    const QLocale locale;
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();

    QString intDigits = intDigitsIn;
    if (intDigits.size() < layout.minIntDigits)
        intDigits.prepend(QString(layout.minIntDigits - intDigits.size(), QLatin1Char('0')));
    QString fracDigits = fracDigitsIn;
    // Optional decimals vanish from the right only: 1.5 under "0.0#" arrives as "50" and leaves as
    // "5".
    while (fracDigits.size() > layout.minDecimals && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    QString out;
    // The sign precedes literal text as well: -5 under "$0" gives "-$5".
    if (minusSign)
        out += QLatin1Char('-');

    // Integer digits are right-aligned on the integer placeholders: digits beyond them go out
    // with the first placeholder.
    const int intCount = intDigits.size();
    int intEmitted = 0;
    int intPlaceholdersSeen = 0;
    auto emitIntDigit = [&](int index) {
        out += intDigits.at(index);
        const int remaining = intCount - index - 1;
        if (layout.thousands && remaining > 0 && remaining % 3 == 0)
            out += group;
    };

    int fracIndex = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
            // For 1234567 under "#,##0" the first of four placeholders has upTo 7 - 3 = 4 and puts
            // out "1,234,"; the others add one digit each. For 12, upTo starts at -1, so the first
            // two placeholders put out nothing.
            ++intPlaceholdersSeen;
            // place so that the last placeholder takes the last digit
            const int upTo = intCount - (layout.intPlaceholders - intPlaceholdersSeen);
            while (intEmitted < upTo)
                emitIntDigit(intEmitted++);
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && afterPoint) {
            if (fracIndex < fracDigits.size())
                out += fracDigits.at(fracIndex);
            ++fracIndex;
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            if (!fracDigits.isEmpty())
                out += point;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            // switches thousands on; placed by the digits, not here
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    const QStringList sections = splitSections(format);
    if (format.isEmpty())
        return QLocale().toString(value, 'g', 15);

    const bool negative = value < 0;
    // An empty negative section counts as absent: the first one is used and the sign is added.
    int index = (negative && sections.size() > 1 && !sections.at(1).isEmpty()) ? 1 : 0;

    SectionLayout layout = analyse(sections.at(index));
    QString intDigits, fracDigits;
    roundedDigits(value, layout.maxDecimals, intDigits, fracDigits);

    if (allZero(intDigits, fracDigits)) {
        // rounds to zero: the zero section, else the first one, never a sign
        const int zeroIndex = (sections.size() > 2 && !sections.at(2).isEmpty()) ? 2 : 0;
        // Another section may have other decimals, so layout and digits are both made afresh. With
        // "0.00;(0.00)", -0.001 starts in the second section, rounds to zero and comes out as
        // "0.00".
        if (zeroIndex != index) {
            index = zeroIndex;
            layout = analyse(sections.at(index));
            roundedDigits(value, layout.maxDecimals, intDigits, fracDigits);
        }
        return applySection(sections.at(index), layout, intDigits, fracDigits, false);
    }
    return applySection(sections.at(index), layout, intDigits, fracDigits, negative && index == 0);
}

} // namespace plat
