#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <optional>

namespace plat {

// The filter forms the program uses: FIELD='literal' and Upper(FIELD)='LITERAL', inner quotes
// doubled, blanks allowed around the parts. The field is named without regard to case; the
// value is compared as text, exactly (Upper() first turns the field's letters a-z to capitals).
// A Null value passes no filter.
class DataSetFilter
{
public:
    static std::optional<DataSetFilter> parse(const QString &text);

    bool isEmpty() const { return m_fieldName.isEmpty(); }
    const QString &fieldName() const { return m_fieldName; }
    bool matches(const Variant &value) const;

    int field = -1; // resolved by the dataset

private:
    QString m_fieldName;
    QString m_literal;
    bool m_upper = false;
};

// Upper-cases the letters a-z only.
QString upperAsciiLetters(QString text);

} // namespace plat
