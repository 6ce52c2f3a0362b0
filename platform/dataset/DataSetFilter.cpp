/*
 * Turns filter text into a DataSetFilter and tests field values against it. parse makes one pass
 * from left to right: field part, '=', quoted literal, end of text. It stores the name and the
 * literal after the whole text has been accepted, and matches then compares against them.
 */
#include "platform/dataset/DataSetFilter.h"

namespace plat {

namespace {

void skipBlanks(const QString &text, qsizetype &i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
}

} // namespace

QString upperAsciiLetters(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

std::optional<DataSetFilter> DataSetFilter::parse(const QString &text)
{
    DataSetFilter filter;
    qsizetype i = 0;
    skipBlanks(text, i);
    // Blank text is a valid filter that passes every value; nullopt is kept for malformed text.
    if (i == text.size())
        return filter;
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq < 0)
        return std::nullopt;
    QString left = text.mid(i, eq - i).trimmed();
    if (left.startsWith(QLatin1String("upper("), Qt::CaseInsensitive) && left.endsWith(u')')) {
        filter.m_upper = true;
        // Drops the 6 characters of "upper(" and the closing parenthesis: Upper(NAME) has 11
        // characters, so the 4 from position 6 remain.
        left = left.mid(6, left.size() - 7).trimmed();
    }
    if (left.isEmpty() || left.contains(u'(') || left.contains(u')') || left.contains(u'\''))
        return std::nullopt;
    i = eq + 1;
    skipBlanks(text, i);
    if (i == text.size() || text[i] != u'\'')
        return std::nullopt;
    ++i;
    QString literal;
    for (;;) {
        if (i == text.size())
            return std::nullopt;
        if (text[i] == u'\'') {
            // A doubled quote is one quote of the literal: 'it''s' gives it's.
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        literal += text[i++];
    }
    skipBlanks(text, i);
    if (i != text.size())
        return std::nullopt;
    filter.m_fieldName = left;
    filter.m_literal = literal;
    return filter;
}

bool DataSetFilter::matches(const Variant &value) const
{
    if (isEmpty())
        return true;
    if (value.isMissing())
        return false;
    const QString text = value.toText();
    return (m_upper ? upperAsciiLetters(text) : text) == m_literal;
}

} // namespace plat
