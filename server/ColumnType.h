#pragma once

#include "platform/core/Variant.h"

#include <QList>
#include <QString>

struct sqlite3_stmt;

namespace vantora {

// What a column holds, from its declared SQL type: VARCHAR(n)/CHAR(n)/TEXT, INTEGER,
// DECIMAL(p,s)/NUMERIC(p,s), DATE, REAL/DOUBLE/FLOAT, BLOB; Unknown for expressions.
struct ColumnType
{
    enum class Kind { Unknown, Text, Integer, Decimal, Date, Real, Blob };

    Kind kind = Kind::Unknown;
    int width = 0;     // characters of a text column; 0 when unlimited
    int precision = 0; // digits of a decimal column
    int scale = 0;     // decimals of a decimal column

    static ColumnType fromDeclaration(const QString &declaredType);
    // The same for a type as SQLite reports it (nullptr for expressions), remembered per text:
    // a schema declares few types, and queries read them again and again.
    static ColumnType fromDeclared(const char *declaredType);
};

struct Column
{
    QString name;
    ColumnType type;
};

using Row = QList<plat::Variant>;

// The value of result column `index` in the form its type keeps it: text as QString, integers as
// int64, decimals as plat::Decimal at the column's scale, dates as QDate, reals as double, blobs
// as bytes, NULL as Null. Columns of unknown type follow SQLite's storage class.
plat::Variant readColumn(sqlite3_stmt *stmt, int index, const ColumnType &type);

// The value converted to what a column of that type stores; a value of a kind the column cannot
// take (text that is no date, a non-number in an amount, a fraction in an integer, text longer
// than the column) fails with plat::AutomationError naming the field. Empty, Null and, outside
// text columns, the empty text give Null.
plat::Variant coerceToColumn(const Column &column, const plat::Variant &value);

} // namespace vantora
