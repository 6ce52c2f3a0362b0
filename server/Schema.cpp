/*
 * Builds the SQL that defines a company database and runs it through SqliteDb, and later finds and
 * adds DOCNOEX indexes that a database lacks. createCompanySchema joins the master tables, two
 * company tables from one template and a header and line table per entry of documentTypes() into
 * one script, and runs it together with the profile row in one Transaction. Adding indexes takes
 * two calls: tablesLackingIndexes reads and returns table names, and addIndexes takes that list
 * and writes.
 */
#include "server/Schema.h"

#include "platform/automation/AutomationError.h"
#include "server/DocumentTypes.h"
#include "server/SqliteDb.h"

#include <QStringList>

namespace vantora {

namespace {

// SQLite does not enforce the declared lengths: it neither cuts nor refuses a longer text, so a
// limit such as VARCHAR(30) has to be kept by whoever writes the row. DATE and DECIMAL give a
// column numeric affinity, under which an ISO date stays text but a text that looks like a number
// is stored as one.
const char *const MasterTables = R"SQL(
CREATE TABLE SY_PROFILE (
    CompanyName VARCHAR(100) NOT NULL,
    Remark VARCHAR(200),
    Address1 VARCHAR(40), Address2 VARCHAR(40), Address3 VARCHAR(40), Address4 VARCHAR(40),
    Phone1 VARCHAR(30),
    RegisterNo VARCHAR(30),
    BaseCurrency VARCHAR(6)
);
CREATE TABLE Agent (Code VARCHAR(10) PRIMARY KEY, Description VARCHAR(80) NOT NULL);
CREATE TABLE Area (Code VARCHAR(10) PRIMARY KEY, Description VARCHAR(80) NOT NULL);
CREATE TABLE Terms (Code VARCHAR(10) PRIMARY KEY, Description VARCHAR(80) NOT NULL, Days INTEGER NOT NULL DEFAULT 0);
CREATE TABLE Project (Code VARCHAR(20) PRIMARY KEY, Description VARCHAR(80) NOT NULL);
CREATE TABLE Tax (Code VARCHAR(10) PRIMARY KEY, Description VARCHAR(100) NOT NULL, TaxRate VARCHAR(20));
CREATE TABLE ST_Location (Code VARCHAR(20) PRIMARY KEY, Description VARCHAR(80) NOT NULL);
CREATE TABLE ST_ITEM (
    Dockey INTEGER PRIMARY KEY,
    Code VARCHAR(30) NOT NULL UNIQUE,
    Description VARCHAR(200),
    StockGroup VARCHAR(20),
    BaseUOM VARCHAR(10),
    IsActive CHAR(1) NOT NULL DEFAULT 'T'
);
CREATE TABLE ST_ITEM_UOM (
    DtlKey INTEGER PRIMARY KEY,
    Dockey INTEGER NOT NULL REFERENCES ST_ITEM (Dockey) ON DELETE CASCADE,
    UOM VARCHAR(10) NOT NULL,
    Rate DECIMAL(16,8) NOT NULL DEFAULT 1,
    RefCost DECIMAL(18,8),
    RefPrice DECIMAL(18,8),
    UNIQUE (Dockey, UOM)
);
CREATE TABLE GL_ACC (
    Dockey INTEGER PRIMARY KEY,
    Parent INTEGER NOT NULL DEFAULT -1,
    Code VARCHAR(10) NOT NULL UNIQUE,
    Description VARCHAR(200) NOT NULL,
    SpecialAccType VARCHAR(2) NOT NULL DEFAULT ''
);
CREATE TABLE SY_DOCNO (DocType VARCHAR(10) PRIMARY KEY, NextNumber INTEGER NOT NULL);
)SQL";

// AR_Customer and AP_Supplier share this template, so a column added here reaches both. Area,
// Agent and Terms are foreign keys: NULL passes, but an empty text counts as a code and is refused
// unless the master table has such a row.
QString companyTable(const QString &name)
{
    return QStringLiteral(R"SQL(
CREATE TABLE %1 (
    Code VARCHAR(10) PRIMARY KEY,
    CompanyName VARCHAR(100) NOT NULL,
    CurrencyCode VARCHAR(6) NOT NULL,
    Status CHAR(1) NOT NULL DEFAULT 'A',
    Address1 VARCHAR(40), Address2 VARCHAR(40), Address3 VARCHAR(40), Address4 VARCHAR(40),
    Phone1 VARCHAR(30),
    Fax1 VARCHAR(30),
    Attention VARCHAR(70),
    Area VARCHAR(10) REFERENCES Area (Code),
    Agent VARCHAR(10) REFERENCES Agent (Code),
    Terms VARCHAR(10) REFERENCES Terms (Code)
);
)SQL")
        .arg(name);
}

// Header columns of documents with stock lines: everything posting sends, and what the
// company record fills in.
const char *const StockHeaderColumns = R"SQL(
    DOCKEY INTEGER PRIMARY KEY,
    DOCNO VARCHAR(20) NOT NULL,
    DOCNOEX VARCHAR(20),
    DOCDATE DATE,
    POSTDATE DATE,
    CODE VARCHAR(10) NOT NULL,
    COMPANYNAME VARCHAR(100),
    ADDRESS1 VARCHAR(40), ADDRESS2 VARCHAR(40), ADDRESS3 VARCHAR(40), ADDRESS4 VARCHAR(40),
    PHONE1 VARCHAR(30),
    FAX1 VARCHAR(30),
    ATTENTION VARCHAR(70),
    AREA VARCHAR(10),
    AGENT VARCHAR(10),
    PROJECT VARCHAR(20),
    TERMS VARCHAR(10),
    CURRENCYCODE VARCHAR(6),
    CURRENCYRATE DECIMAL(14,6),
    DESCRIPTION VARCHAR(150),
    CANCELLED CHAR(1),
    DOCAMT DECIMAL(16,2),
    LOCALDOCAMT DECIMAL(16,2),
    VALIDITY VARCHAR(150),
    DELIVERYTERM VARCHAR(150),
    CC VARCHAR(150),
    DOCREF1 VARCHAR(25), DOCREF2 VARCHAR(25), DOCREF3 VARCHAR(25), DOCREF4 VARCHAR(25),
    BRANCHNAME VARCHAR(100),
    DADDRESS1 VARCHAR(40), DADDRESS2 VARCHAR(40), DADDRESS3 VARCHAR(40), DADDRESS4 VARCHAR(40),
    DATTENTION VARCHAR(70),
    DPHONE1 VARCHAR(30),
    DFAX1 VARCHAR(30),
    ATTACHMENTS TEXT,
    NOTE TEXT,
    TRANSFERABLE CHAR(1),
    UPDATECOUNT INTEGER
)SQL";

// documentTables puts this list after DTLKEY and DOCKEY and closes the bracket behind it, so it
// must not end with a comma.
const char *const StockLineColumns = R"SQL(
    SEQ INTEGER,
    STYLEID VARCHAR(5),
    NUMBER VARCHAR(5),
    ITEMCODE VARCHAR(30),
    LOCATION VARCHAR(20),
    PROJECT VARCHAR(20),
    DESCRIPTION VARCHAR(200),
    DESCRIPTION2 VARCHAR(200),
    DESCRIPTION3 TEXT,
    QTY DECIMAL(18,8),
    UOM VARCHAR(10),
    RATE DECIMAL(16,8),
    SQTY DECIMAL(18,8),
    SUOMQTY DECIMAL(18,8),
    UNITPRICE DECIMAL(18,8),
    DISC VARCHAR(20),
    TAX VARCHAR(10),
    TAXRATE VARCHAR(20),
    TAXAMT DECIMAL(16,2),
    AMOUNT DECIMAL(16,2),
    TAXINCLUSIVE INTEGER,
    REMARK1 VARCHAR(200),
    REMARK2 VARCHAR(200)
)SQL";

const char *const AccountHeaderColumns = R"SQL(
    DOCKEY INTEGER PRIMARY KEY,
    DOCNO VARCHAR(20) NOT NULL,
    DOCNOEX VARCHAR(20),
    CODE VARCHAR(10) NOT NULL,
    DOCDATE DATE,
    POSTDATE DATE,
    JOURNAL VARCHAR(10),
    TERMS VARCHAR(10),
    DUEDATE DATE,
    DESCRIPTION VARCHAR(150),
    AREA VARCHAR(10),
    AGENT VARCHAR(10),
    PROJECT VARCHAR(20),
    CURRENCYCODE VARCHAR(6),
    CURRENCYRATE DECIMAL(14,6),
    DOCAMT DECIMAL(16,2),
    LOCALDOCAMT DECIMAL(16,2),
    PAYMENTAMT DECIMAL(16,2),
    CANCELLED CHAR(1),
    UPDATECOUNT INTEGER,
    ATTACHMENTS TEXT,
    NOTE TEXT
)SQL";

const char *const AccountLineColumns = R"SQL(
    SEQ INTEGER,
    ACCOUNT VARCHAR(10),
    PROJECT VARCHAR(20),
    DESCRIPTION VARCHAR(80),
    TAX VARCHAR(10),
    TAXRATE VARCHAR(20),
    AMOUNT DECIMAL(16,2),
    TAXAMT DECIMAL(16,2),
    AMOUNTWITHTAX DECIMAL(16,2),
    TAXINCLUSIVE INTEGER
)SQL";

// Gives the script for one document type. DOCNO is unique within the type, so saving a duplicate
// number fails, while DOCNOEX may repeat. Deleting a header deletes its lines, which SQLite does
// only on a connection with foreign_keys on, as SqliteDb sets it; the DOCKEY index finds those
// lines without a scan.
QString documentTables(const DocumentType &type)
{
    const bool stock = type.lines == DocumentType::Lines::Stock;
    // The four values go in through one arg call, which replaces the markers in a single pass, so
    // text inside a column list is not taken for a marker.
    return QStringLiteral(R"SQL(
CREATE TABLE %1 (%2);
CREATE UNIQUE INDEX %1_DOCNO ON %1 (DOCNO);
CREATE INDEX %1_DOCNOEX ON %1 (DOCNOEX);
CREATE TABLE %3 (
    DTLKEY INTEGER PRIMARY KEY,
    DOCKEY INTEGER NOT NULL REFERENCES %1 (DOCKEY) ON DELETE CASCADE,%4);
CREATE INDEX %3_DOCKEY ON %3 (DOCKEY);
)SQL")
        .arg(type.name, QLatin1String(stock ? StockHeaderColumns : AccountHeaderColumns),
             type.lineTable(), QLatin1String(stock ? StockLineColumns : AccountLineColumns));
}

// The index that spares a scan of a document table when a number is looked for in DOCNOEX (a
// Verify does it for every document).
QString docNoExIndex(const QString &table)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_DOCNOEX ON %1 (DOCNOEX)").arg(table);
}

bool hasColumn(const SqliteDb &db, const QString &table, const QString &column)
{
    Statement st(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 "
                                    "COLLATE NOCASE"));
    st.bind(1, table);
    st.bind(2, column);
    return st.step();
}

// Whether an index of the table starts with the column.
bool hasIndexOn(const SqliteDb &db, const QString &table, const QString &column)
{
    // seqno 0 is the first column of an index. One that holds the column further back does not
    // count, as it would not serve a lookup by that column alone.
    Statement st(db, QStringLiteral("SELECT 1 FROM pragma_index_list(?1) AS l, "
                                    "pragma_index_info(l.name) AS i WHERE i.seqno = 0 AND "
                                    "i.name = ?2 COLLATE NOCASE"));
    st.bind(1, table);
    st.bind(2, column);
    return st.step();
}

} // namespace

void createCompanySchema(SqliteDb &db, const QString &companyName, const QString &remark)
{
    // Mode::Create also opens a file that exists, so this test keeps a second company out of a
    // file that has one.
    if (db.tableExists(QStringLiteral("SY_PROFILE")))
        throw plat::AutomationError(
            QStringLiteral("\"%1\" already holds a company").arg(db.path()));
    QString script = QLatin1String(MasterTables);
    script += companyTable(QStringLiteral("AR_Customer"));
    script += companyTable(QStringLiteral("AP_Supplier"));
    for (const DocumentType &type : documentTypes())
        script += documentTables(type);

    Transaction transaction(db);
    db.exec(script);
    Statement profile(
        db, QStringLiteral("INSERT INTO SY_PROFILE (CompanyName, Remark) VALUES (?1, ?2)"));
    profile.bind(1, companyName);
    // bind would store a null QString as an empty text, so NULL needs its own call.
    if (remark.isNull())
        profile.bindNull(2);
    else
        profile.bind(2, remark);
    // The INSERT runs to its end in this one step, so no write is pending at COMMIT, which SQLite
    // would refuse.
    profile.step();
    transaction.commit();
}

QStringList tablesLackingIndexes(const SqliteDb &db)
{
    const QString column = QStringLiteral("DOCNOEX");
    QStringList tables;
    for (const DocumentType &type : documentTypes()) {
        // A table without DOCNOEX is left out because CREATE INDEX would fail on it in addIndexes
        // and undo the whole batch. An index is recognised by its first column and not by its
        // name, so an equal one under another name is enough.
        if (db.tableExists(type.name) && hasColumn(db, type.name, column) &&
            !hasIndexOn(db, type.name, column))
            tables << type.name;
    }
    return tables;
}

// Table names cannot be bound and go into the SQL text as they are, so pass the list from
// tablesLackingIndexes. An empty list still takes the write lock.
void addIndexes(SqliteDb &db, const QStringList &tables)
{
    Transaction transaction(db);
    for (const QString &table : tables)
        db.exec(docNoExIndex(table));
    transaction.commit();
}

bool isCompanyDatabase(const SqliteDb &db)
{
    return db.tableExists(QStringLiteral("SY_PROFILE")) ||
           db.tableExists(QStringLiteral("PROFILE"));
}

} // namespace vantora
