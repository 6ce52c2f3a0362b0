#include "server/QueryResult.h"

#include "platform/automation/AutomationError.h"
#include "platform/core/Characters.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/SqliteDb.h"

#include <QSet>
#include <limits>
#include <sqlite3.h>

namespace vantora {

namespace {

using Kind = ColumnType::Kind;

// Frees the statement however the run ends.
struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

bool onlyBlanksAndSemicolons(const char *tail)
{
    for (; *tail; ++tail)
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    return true;
}

// Refuses a second statement; a tail of blanks, semicolons and comments is allowed.
void checkSingleStatement(const SqliteDb &db, const char *tail)
{
    if (onlyBlanksAndSemicolons(tail))
        return;
    sqlite3_stmt *next = nullptr;
    const char *rest = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), tail, -1, &next, &rest);
    const bool another = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    if (another)
        throw plat::AutomationError(QStringLiteral("Only one statement can be run at a time"));
    checkSingleStatement(db, rest);
}

plat::FieldDef fieldFor(const Column &column, const QList<Row> &rows, int index)
{
    Kind kind = column.type.kind;
    int width = column.type.width;
    bool wideInteger = false;
    plat::VarType firstType = plat::VarType::Null;
    for (const Row &row : rows) {
        const plat::Variant &v = row[index];
        if (v.isNull())
            continue;
        if (firstType == plat::VarType::Null)
            firstType = v.type();
        if (v.type() == plat::VarType::String)
            width = std::max(width, int(plat::characterCount(v.toText())));
        else if (v.type() == plat::VarType::Int64) {
            const std::int64_t i = v.toInt64();
            wideInteger |= i > std::numeric_limits<std::int32_t>::max() ||
                           i < std::numeric_limits<std::int32_t>::min();
        }
    }
    if (kind == Kind::Unknown) {
        switch (firstType) {
        case plat::VarType::Int64:
            kind = Kind::Integer;
            break;
        case plat::VarType::Double:
            kind = Kind::Real;
            break;
        case plat::VarType::Bytes:
            kind = Kind::Blob;
            break;
        default:
            kind = Kind::Text;
        }
    }
    using plat::FieldType;
    plat::FieldDef def;
    def.name = column.name;
    switch (kind) {
    case Kind::Text:
        def.type = FieldType::WideString;
        def.size = std::max(width, 1);
        break;
    case Kind::Integer:
        def.type = wideInteger ? FieldType::LargeInt : FieldType::Integer;
        break;
    case Kind::Decimal:
        def.type = FieldType::BCD;
        def.size = std::clamp(column.type.precision, 1, plat::Decimal::MaxDigits);
        def.scale = std::min(column.type.scale, def.size);
        break;
    case Kind::Date:
        def.type = FieldType::Date;
        break;
    case Kind::Real:
        def.type = FieldType::Float;
        break;
    case Kind::Blob:
    case Kind::Unknown:
        def.type = FieldType::Blob;
        break;
    }
    return def;
}

} // namespace

QueryResult QueryResult::run(const SqliteDb &db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    StatementGuard guard;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &guard.stmt, &tail) !=
        SQLITE_OK)
        db.fail(QString());
    if (!guard.stmt)
        throw plat::AutomationError(QStringLiteral("The statement is empty"));
    checkSingleStatement(db, tail);
    if (!sqlite3_stmt_readonly(guard.stmt) || sqlite3_column_count(guard.stmt) == 0)
        throw plat::AutomationError(QStringLiteral(
            "Only reading statements (SELECT) can be run here; the statement was refused"));

    QueryResult result;
    const int count = sqlite3_column_count(guard.stmt);
    QSet<QString> seen;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(guard.stmt, i));
        // Field names of a packet are unique without regard to case.
        const QString base = name;
        for (int n = 1; seen.contains(name.toUpper()); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        seen.insert(name.toUpper());
        const char *declared = sqlite3_column_decltype(guard.stmt, i);
        result.columns.append(
            {name, ColumnType::fromDeclaration(QString::fromUtf8(declared ? declared : ""))});
    }
    for (;;) {
        const int rc = sqlite3_step(guard.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            db.fail(QString());
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(readColumn(guard.stmt, i, result.columns[i].type));
        result.rows.append(std::move(row));
    }
    return result;
}

QByteArray QueryResult::toPacket() const
{
    plat::ClientDataSet dataSet;
    for (int i = 0; i < columns.size(); ++i)
        dataSet.FieldDefsList().append(fieldFor(columns[i], rows, i));
    dataSet.CreateDataSet();
    for (const Row &row : rows) {
        dataSet.Append();
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                dataSet.Fields(i)->SetValue(row[i]);
        dataSet.Post();
    }
    // A result is a plain table: no change log travels with it.
    dataSet.MergeChangeLog();
    return dataSet.Data();
}

} // namespace vantora
