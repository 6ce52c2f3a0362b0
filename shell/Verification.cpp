/*
 * Answers whether a key, a ledger account or a stock item exists in the accounting database.
 * VerifyRecord and VerifyGLAcc share one path: a statement is built, CheckQueries supplies the
 * query object, findsRow executes it and holdsRowsKept reduces the returned packet to yes or no.
 * The statement goes to the server at every such check; only the reading of its answer is
 * remembered. VerifyStock takes another way, through the ST_ITEM business object, and filters the
 * units of the item in a local dataset.
 */
#include "shell/Verification.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/BizApp.h"
#include "platform/dataset/ClientDataSet.h"

#include <QHash>

namespace {

// Turns the pointer into a reference, so that a missing server object becomes an AutomationError
// with a readable text instead of a null dereference further on.
plat::IBizApp &server(plat::IBizApp *bizApp)
{
    // The login step could not create the server object; every check needs it.
    if (!bizApp)
        throw plat::AutomationError(
            QStringLiteral("There is no connection to the accounting server \"Vantora.BizApp\"."));
    return *bizApp;
}

bool holdsRows(const plat::Variant &packet)
{
    plat::ClientDataSet rows;
    rows.SetDataVariant(packet);
    return rows.Active() && !rows.IsEmpty();
}

// What a packet says depends on its bytes alone, and the checks of an import receive the same
// few answers again and again (one code found on many lines), so the answer read from each
// small packet is kept. A packet that cannot be read is read, and fails, again every time.
bool holdsRowsKept(const plat::Variant &packet)
{
    // The two limits bound the memory: at most 256 packets of up to 4096 bytes, about 1 MB of keys
    // for one thread.
    constexpr qsizetype MaxKeptPacket = 4096;
    constexpr qsizetype MaxKept = 256;
    if (packet.type() != plat::VarType::Bytes)
        return holdsRows(packet);
    const QByteArray bytes = packet.toBytes();
    if (bytes.size() > MaxKeptPacket)
        return holdsRows(packet);
    // One table per thread, so no lock is needed.
    thread_local QHash<QByteArray, bool> answers;
    if (const auto found = answers.constFind(bytes); found != answers.cend())
        return *found;
    const bool answer = holdsRows(packet);
    // A full table is emptied as a whole: with 256 answers kept, the next new packet clears them
    // and becomes the only entry.
    if (answers.size() >= MaxKept)
        answers.clear();
    answers.insert(bytes, answer);
    return answer;
}

bool findsRow(plat::IDBManager &queries, const QString &sql)
{
    return holdsRowsKept(queries.Execute(sql));
}

// Blank means no character above U+0020, so spaces, tabs, line ends and the empty text count, but
// a no-break space does not.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c > QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

QString QuotedSql(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('\'');
    qsizetype from = 0;
    // Copies up to and including the next quote, then adds a second one: O'Neil becomes 'O''Neil'.
    for (qsizetype at = text.indexOf(QLatin1Char('\'')); at >= 0;
         at = text.indexOf(QLatin1Char('\''), from)) {
        quoted += QStringView(text).sliced(from, at + 1 - from);
        quoted += QLatin1Char('\'');
        from = at + 1;
    }
    quoted += QStringView(text).sliced(from);
    quoted += QLatin1Char('\'');
    return quoted;
}

QString VerifyRecordSql(const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                        const plat::Variant &lKeyValue)
{
    // Put together piece by piece: a Verify sends tens of these for every document.
    QString sql;
    // The fixed words take 20 characters, the equals sign and two quotes 3 more, which leaves 9 of
    // the 32 for the value; a longer value only makes the string grow.
    sql.reserve(32 + 2 * lKeyField.size() + lBizObj.size() + lSQL.size());
    sql += QLatin1String("SELECT ");
    sql += lKeyField;
    sql += QLatin1String(" FROM ");
    sql += lBizObj;
    sql += QLatin1String(" WHERE ");
    if (lSQL.isEmpty()) {
        sql += lKeyField;
        sql += QLatin1Char('=');
        sql += QuotedSql(lKeyValue.toText());
    } else {
        sql += lSQL;
    }
    return sql;
}

plat::IDBManager &CheckQueries::of(const std::shared_ptr<plat::IBizApp> &bizApp)
{
    // A kept query object belongs to the server object it came from, so another server object, or
    // none, drops it before anything is asked.
    if (bizApp != m_server) {
        m_queries.reset();
        m_server = bizApp;
    }
    if (!m_queries)
        m_queries = server(bizApp.get()).DBManager();
    return *m_queries;
}

bool VerifyRecord(CheckQueries &queries, const std::shared_ptr<plat::IBizApp> &bizApp,
                  const QString &lBizObj, const QString &lKeyField, const QString &lSQL,
                  const plat::Variant &lKeyValue)
{
    // Holds also when lSQL carries a condition that makes no use of the key.
    if (lKeyValue.isNull())
        return false;
    return findsRow(queries.of(bizApp), VerifyRecordSql(lBizObj, lKeyField, lSQL, lKeyValue));
}

QString VerifyGLAccSql(const QString &lGLCode)
{
    // The self join pairs an account with its sub-accounts; B.Dockey is null just for an account
    // that has none.
    return QStringLiteral(
               "SELECT A.Dockey, A.Parent, A.Code, A.Description, A.SpecialAccType FROM GL_ACC A  "
               "LEFT OUTER JOIN GL_ACC B ON (A.Dockey=B.Parent) WHERE A.Parent<>-1 AND B.Dockey "
               "IS NULL AND A.SpecialAccType NOT IN('DC', 'CC')AND A.CODE=") +
           QuotedSql(lGLCode);
}

bool VerifyGLAcc(CheckQueries &queries, const std::shared_ptr<plat::IBizApp> &bizApp,
                 const QString &lGLCode)
{
    return findsRow(queries.of(bizApp), VerifyGLAccSql(lGLCode));
}

bool VerifyStock(plat::IBizApp *bizApp, std::shared_ptr<plat::IBizObject> &bizObject,
                 const QString &lItemCode, const QString &lUOM)
{
    bizObject = server(bizApp).BizObjects()->Find(QStringLiteral("ST_ITEM"));
    const std::shared_ptr<plat::IServerDataSet> cdsUOM =
        bizObject->DataSets()->Find(QStringLiteral("cdsUOM"));
    const plat::Variant key = bizObject->FindKeyByRef(QStringLiteral("Code"), lItemCode);
    // Set even when the code was not found; Open below is reached only with a found key and a unit
    // to look for.
    bizObject->Params()->Find(QStringLiteral("DocKey"))->SetValue(key.toText());
    if (key.isNull())
        return false;
    if (isBlank(lUOM))
        return true;
    bizObject->Open();
    plat::ClientDataSet units;
    // The units are copied into a local dataset, so the filter leaves cdsUOM of the business
    // object as it is.
    units.SetXMLData(cdsUOM->XMLData());
    units.SetFilter(QStringLiteral("UOM=") + QuotedSql(lUOM));
    units.SetFiltered(true);
    return !units.IsEmpty();
}
