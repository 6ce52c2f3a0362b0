/*
 * Builds company databases in SQLite: an empty one, or one filled with sample master data and a
 * few documents. The filled one starts as the empty one, takes its master rows as plain SQL in one
 * transaction, and then gets its documents through BizObject. That order matters because the
 * documents name customers, suppliers, items and accounts by codes that the master rows bring in.
 * The stages share nothing but the file: each opens its own connection and drops it before the
 * next one starts.
 */
#include "server/demo/DemoCompany.h"

#include "platform/automation/AutomationError.h"
#include "server/BizObject.h"
#include "server/CompanySession.h"
#include "server/PrivateFiles.h"
#include "server/Schema.h"
#include "server/SqliteDb.h"

#include <QDate>
#include <QFile>
#include <initializer_list>

namespace vantora {

namespace {

using Values = std::initializer_list<const char *>;

// Inserts rows given as texts; nullptr stands for NULL.
void insertRows(SqliteDb &db, const QString &table, const QString &columns,
                std::initializer_list<Values> rows)
{
    // The column list decides how many parameters there are, commas plus one, so
    // "Code,Description,Days" gives ?1,?2,?3. Each row must hold one value per column, in the same
    // order, because values are bound by position.
    const int count = int(columns.count(QLatin1Char(',')) + 1);
    QStringList marks;
    for (int i = 1; i <= count; ++i)
        marks.append(QStringLiteral("?%1").arg(i));
    // Prepared once and reused for every row. Table and column names are pasted into the SQL,
    // since SQLite binds values but not identifiers, so they must come from fixed text in this
    // code.
    Statement st(
        db,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(u',')));
    for (const Values &row : rows) {
        st.reset();
        int i = 1;
        for (const char *value : row) {
            // The test is on the pointer, so an empty literal still takes the text branch, as for
            // ordinary accounts in GL_ACC. Literals are decoded as UTF-8, which the Chinese
            // company names below depend on.
            if (value)
                st.bind(i, QString::fromUtf8(value));
            else
                st.bindNull(i);
            ++i;
        }
        st.step();
    }
}

// Tables that supply codes come before those that use them: agents, areas and terms before
// customers and suppliers, items before their units. The caller owns the transaction, so nothing
// is committed here. Numbers and rates are handed over as text like everything else.
void insertMasters(SqliteDb &db)
{
    // Without a WHERE clause this changes whatever SY_PROFILE already holds and adds no row, so it
    // has to follow createCompanySchema. The company name is absent because createCompany has
    // already passed it on.
    db.exec(QStringLiteral(
        "UPDATE SY_PROFILE SET Address1 = 'Lot 12, Jalan Perdana 3', "
        "Address2 = 'Taman Perindustrian Kestrel', Address3 = '47100 Puchong', "
        "Address4 = 'Selangor', Phone1 = '03-8061 2200', RegisterNo = '201901004321 (1311245-K)', "
        "BaseCurrency = 'MYR'"));
    insertRows(db, "Agent", "Code,Description",
               {{"ALAN", "Alan Tan"},
                {"MEI", "Mei Ling Wong"},
                {"RAJ", "Rajesh Kumar"},
                {"SARAH", "Sarah Ismail"}});
    insertRows(
        db, "Area", "Code,Description",
        {{"KL", "Kuala Lumpur"}, {"PG", "Penang"}, {"JB", "Johor Bahru"}, {"SG", "Singapore"}});
    insertRows(db, "Terms", "Code,Description,Days",
               {{"C.O.D.", "Cash on delivery", "0"},
                {"7 DAYS", "Net 7 days", "7"},
                {"30 DAYS", "Net 30 days", "30"},
                {"60 DAYS", "Net 60 days", "60"}});
    insertRows(db, "Project", "Code,Description",
               {{"----", "General"},
                {"RETAIL", "Retail outlets"},
                {"PRJ-ALPHA", "Office fit-out Alpha Tower"},
                {"PRJ-BETA", "Warehouse network upgrade"}});
    insertRows(
        db, "ST_Location", "Code,Description",
        {{"----", "Main store"}, {"WH-NORTH", "Warehouse Prai"}, {"WH-SOUTH", "Warehouse Senai"}});
    // TaxRate is text with a percent sign. ZR has an explicit 0%, while ES and NR have NULL, so
    // readers must expect a missing rate as well as a zero one.
    insertRows(db, "Tax", "Code,Description,TaxRate",
               {{"SR", "Sales tax standard rate", "10%"},
                {"SV", "Service tax", "8%"},
                {"ZR", "Zero-rated supply", "0%"},
                {"ES", "Exempt supply", nullptr},
                {"TX", "Purchase with tax", "10%"},
                {"IM", "Import of goods", "10%"},
                {"NR", "Purchase from non-registered supplier", nullptr}});
    // A missing address line or fax number must be written as nullptr, or the values after it
    // would slide into the wrong columns. insertDocuments refers to 300-A001, 300-B001 and
    // 300-C001, so a change to those codes has to be made there too.
    insertRows(
        db, "AR_Customer",
        "Code,CompanyName,CurrencyCode,Status,Address1,Address2,Address3,Address4,Phone1,Fax1,"
        "Attention,Area,Agent,Terms",
        {{"300-A001", "Anggerik Office Supplies Sdn Bhd", "MYR", "A", "No. 8, Jalan SS15/4",
          "47500 Subang Jaya", "Selangor", nullptr, "03-5631 8800", "03-5631 8801", "Puan Aminah",
          "KL", "ALAN", "30 DAYS"},
         {"300-B001", "Bayan Lepas Components", "MYR", "A", "22 Lorong Industri 5",
          "11900 Bayan Lepas", "Penang", nullptr, "04-642 1122", nullptr, "Mr. Lim", "PG", "MEI",
          "60 DAYS"},
         {"300-C001", "Causeway Retail Pte Ltd", "SGD", "A", "51 Ubi Avenue 1", "#03-12",
          "Singapore 408933", nullptr, "+65 6741 2020", nullptr, "Ms. Tan", "SG", "RAJ", "30 DAYS"},
         {"300-D001", "Dragonfly Hotels Berhad", "MYR", "A", "Level 9, Menara Dragonfly",
          "Jalan Ampang", "50450 Kuala Lumpur", nullptr, "03-2161 7000", "03-2161 7001",
          "Accounts Payable", "KL", "SARAH", "C.O.D."},
         {"300-E001", "Eastbridge Trading Co.", "USD", "A", "1200 Harbour Road", "Wan Chai",
          "Hong Kong", nullptr, "+852 2511 3300", nullptr, "Mr. Chan", nullptr, "RAJ", "60 DAYS"},
         {"300-F001", "Flamingo Cafe Enterprise", "MYR", "I", "3 Jalan Tun Sambanthan",
          "50470 Kuala Lumpur", nullptr, nullptr, "03-2274 1010", nullptr, nullptr, "KL", "ALAN",
          "C.O.D."},
         {"300-G001", "Gemilang Construction Sdn Bhd", "MYR", "S", "18 Jalan Tebrau",
          "80250 Johor Bahru", "Johor", nullptr, "07-333 4455", nullptr, "Encik Razak", "JB", "MEI",
          "30 DAYS"},
         {"300-H001", "Harbourfront Logistics Pte Ltd", "SGD", "A", "10 Pasir Panjang Road",
          "Singapore 117438", nullptr, nullptr, "+65 6270 8800", nullptr, "Operations", "SG",
          "SARAH", "7 DAYS"},
         {"300-J001", "金龙文具私人有限公司", "SGD", "A", "8 Eu Tong Sen Street", "#12-01",
          "Singapore 059818", nullptr, "+65 6532 8800", nullptr, "陈美玲", "SG", "RAJ",
          "30 DAYS"}});
    insertRows(db, "AP_Supplier",
               "Code,CompanyName,CurrencyCode,Status,Address1,Address2,Address3,Address4,Phone1,"
               "Fax1,Attention,Area,Agent,Terms",
               {{"400-B001", "Brightwater Supplies Sdn Bhd", "MYR", "A", "7 Jalan Kilang 2",
                 "46050 Petaling Jaya", "Selangor", nullptr, "03-7955 2100", "03-7955 2101",
                 "Sales Desk", "KL", "ALAN", "30 DAYS"},
                {"400-F001", "福源电子有限公司", "MYR", "A", "18 Lebuh Pantai", "10300 George Town",
                 "Penang", nullptr, "04-261 8899", nullptr, "林志明", "PG", "MEI", "30 DAYS"},
                {"400-C001", "Cathay Paper Mills Ltd", "USD", "A", "88 Industrial Park Road",
                 "Dongguan", "Guangdong", "China", "+86 769 2288 1000", nullptr, "Export Dept",
                 nullptr, "RAJ", "60 DAYS"},
                {"400-K001", "Kinta Furniture Works", "MYR", "A", "Lot 5 Kawasan Perindustrian",
                 "31200 Chemor", "Perak", nullptr, "05-201 3344", nullptr, "Mr. Wong", "PG", "MEI",
                 "30 DAYS"},
                {"400-L001", "Lion City Electronics Pte Ltd", "SGD", "A", "2 Kallang Avenue",
                 "#08-01", "Singapore 339407", nullptr, "+65 6299 1188", nullptr, "Accounts", "SG",
                 "SARAH", "60 DAYS"},
                {"400-M001", "Merbok Stationery Trading", "MYR", "I", "12 Jalan Merbok",
                 "08000 Sungai Petani", "Kedah", nullptr, "04-421 5566", nullptr, nullptr, "PG",
                 "MEI", "C.O.D."},
                {"400-N001", "Nusantara Cables Berhad", "MYR", "S", "No. 3 Jalan Teknologi",
                 "57000 Kuala Lumpur", nullptr, nullptr, "03-9058 7711", nullptr, "Credit Control",
                 "KL", "ALAN", "30 DAYS"}});
    // Dockey is given explicitly because the unit rows below point to an item by that number, not
    // by its Code. BaseUOM names a unit that also has a row there with rate 1, such as REAM for
    // item 6.
    insertRows(db, "ST_ITEM", "Dockey,Code,Description,StockGroup,BaseUOM",
               {{"1", "CBL-CAT6", "Cat 6 network cable, 305 m", "NETWORK", "BOX"},
                {"2", "MSE-WL01", "Wireless optical mouse", "PERIPHERAL", "UNIT"},
                {"3", "KB-US01", "USB keyboard, US layout", "PERIPHERAL", "UNIT"},
                {"4", "MON-24", "24-inch LED monitor", "DISPLAY", "UNIT"},
                {"5", "SSD-1TB", "Solid-state drive 1 TB", "STORAGE", "UNIT"},
                {"6", "PAPER-A4", "A4 copier paper 80 gsm", "STATIONERY", "REAM"},
                {"7", "USB-32G", "USB flash drive 32 GB", "STORAGE", "UNIT"},
                {"8", "HUB-7P", "7-port powered USB hub", "PERIPHERAL", "UNIT"},
                {"9", "LAP-14", "14-inch business laptop", "COMPUTER", "UNIT"},
                {"10", "CHAIR-ERG", "Ergonomic office chair", "FURNITURE", "UNIT"},
                {"11", "DESK-120", "Office desk 120 cm", "FURNITURE", "UNIT"},
                {"12", "INK-BK", "Black ink cartridge", "STATIONERY", "UNIT"}});
    // Rate is the number of base units in one UOM, and cost and price apply to that whole unit.
    // For item 2 a CTN is 20 UNIT and costs 350, not 20 x 18.5 = 370, so the figures for larger
    // units are entered separately and cannot be derived from the base unit.
    insertRows(db, "ST_ITEM_UOM", "Dockey,UOM,Rate,RefCost,RefPrice",
               {{"1", "BOX", "1", "310", "420"},
                {"1", "ROLL", "1", "310", "420"},
                {"2", "UNIT", "1", "18.5", "29.9"},
                {"2", "CTN", "20", "350", "560"},
                {"3", "UNIT", "1", "22", "35"},
                {"3", "CTN", "10", "210", "330"},
                {"4", "UNIT", "1", "420", "599"},
                {"5", "UNIT", "1", "260", "389"},
                {"6", "REAM", "1", "11.2", "15.9"},
                {"6", "BOX", "5", "54", "75"},
                {"7", "UNIT", "1", "12", "19.9"},
                {"7", "PACK", "10", "115", "185"},
                {"8", "UNIT", "1", "38", "59"},
                {"9", "UNIT", "1", "2650", "3299"},
                {"10", "UNIT", "1", "390", "589"},
                {"11", "UNIT", "1", "280", "450"},
                {"12", "UNIT", "1", "45", "69"},
                {"12", "BOX", "12", "520", "790"}});
    // General ledger: top-level groups (Parent -1), postable accounts below them, two accounts
    // with sub-accounts, and the control and special accounts.
    insertRows(db, "GL_ACC", "Dockey,Parent,Code,Description,SpecialAccType",
               {{"1", "-1", "100-000", "Capital", ""},
                {"2", "1", "100-100", "Paid-up capital", ""},
                {"3", "1", "150-000", "Retained earnings", "RE"},
                {"4", "-1", "200-000", "Fixed assets", ""},
                {"5", "4", "200-100", "Office equipment", ""},
                {"6", "4", "200-190", "Accumulated depreciation - office equipment", "AD"},
                {"7", "4", "200-200", "Motor vehicles", ""},
                {"8", "-1", "300-000", "Current assets", ""},
                {"9", "8", "300-100", "Trade debtors", "DC"},
                {"10", "8", "300-200", "Stock", "SC"},
                {"11", "8", "310-000", "Cash at bank", "BA"},
                {"12", "8", "320-000", "Cash in hand", "CH"},
                {"13", "-1", "400-000", "Current liabilities", ""},
                {"14", "13", "400-100", "Trade creditors", "CC"},
                {"15", "13", "400-200", "Accruals", ""},
                {"16", "13", "400-300", "Sales tax payable", ""},
                {"17", "-1", "500-000", "Sales", ""},
                {"18", "17", "500-100", "Sales - local", ""},
                {"19", "17", "500-200", "Sales - export", ""},
                {"20", "17", "510-000", "Sales returns", ""},
                {"21", "-1", "600-000", "Purchases", ""},
                {"22", "21", "600-100", "Purchases - local", ""},
                {"23", "21", "600-200", "Purchases - import", ""},
                {"24", "-1", "900-000", "Expenses", ""},
                {"25", "24", "900-100", "Office rental", ""},
                {"26", "24", "900-200", "Utilities", ""},
                {"27", "26", "900-210", "Electricity", ""},
                {"28", "26", "900-220", "Water", ""},
                {"29", "24", "900-300", "Transport and freight", ""},
                {"30", "24", "900-400", "Professional fees", ""},
                {"31", "24", "900-500", "Depreciation", ""}});
}

// A few documents already in the books, so that imports meet existing numbers.
void insertDocuments(const QString &path)
{
    // One session serves all the documents. Each BizObject gets a lambda with its own copy of the
    // shared pointer, and the last reference goes when this function returns, ahead of the
    // checkpoint in createDemoCompany.
    auto session = std::make_shared<CompanySession>(path);
    struct Doc
    {
        const char *type;
        const char *docNo;
        const char *code;
        const char *item;
        const char *account;
    };
    // Each entry sets either item or account, and that choice decides the shape of its line.
    // Codes, items and accounts must match rows from insertMasters: 900-300, for example, is the
    // transport and freight account.
    const Doc docs[] = {
        {"PH_PI", "IV-20240103", "400-B001", "PAPER-A4", nullptr},
        {"SL_SO", "PO-88003", "300-A001", "MSE-WL01", nullptr},
        {"SL_IV", nullptr, "300-B001", "MON-24", nullptr},
        {"AR_IV", "INV-7003", "300-C001", nullptr, "500-200"},
        {"AP_PI", "BW-5503", "400-B001", nullptr, "900-300"},
    };
    for (const Doc &d : docs) {
        // The type must be one that BizObjectLayout knows, because the result of find is
        // dereferenced at once.
        BizObject object([session] { return session; },
                         *BizObjectLayout::find(QString::fromLatin1(d.type)));
        object.New();
        auto header = object.DataSets()->Find(QStringLiteral("MainDataSet"));
        auto lines = object.DataSets()->Find(QStringLiteral("cdsDocDetail"));
        // The SL_IV entry has no number, so its DOCNO stays as New() left it. Assigning the null
        // pointer would replace that with empty text.
        if (d.docNo)
            header->FindField(QStringLiteral("DOCNO"))->SetAsString(QString::fromLatin1(d.docNo));
        header->FindField(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(d.code));
        header->FindField(QStringLiteral("DOCDATE"))->SetValue(QDate(2024, 1, 15));
        header->FindField(QStringLiteral("DESCRIPTION"))
            ->SetAsString(QStringLiteral("Opening document"));
        header->FindField(QStringLiteral("DOCAMT"))->SetValue(plat::Currency::fromScaled(1000000));
        // The header is posted before a line is appended, and the line before Save(), so that each
        // record is complete when the next step builds on it.
        header->Post();
        lines->Append();
        if (d.item) {
            lines->FindField(QStringLiteral("ITEMCODE"))->SetAsString(QString::fromLatin1(d.item));
            lines->FindField(QStringLiteral("QTY"))->SetValue(plat::Currency::fromScaled(100000));
            lines->FindField(QStringLiteral("UNITPRICE"))
                ->SetValue(plat::Currency::fromScaled(100000));
        } else {
            lines->FindField(QStringLiteral("ACCOUNT"))
                ->SetAsString(QString::fromLatin1(d.account));
        }
        lines->FindField(QStringLiteral("DESCRIPTION"))
            ->SetAsString(QStringLiteral("Opening balance"));
        // The same scaled figure as DOCAMT, so the single line accounts for the whole document.
        // Change both together.
        lines->FindField(QStringLiteral("AMOUNT"))->SetValue(plat::Currency::fromScaled(1000000));
        lines->Post();
        object.Save();
    }
}

} // namespace

// On failure the exception reaches the caller. createPrivateFile stands outside the try, so when
// it throws, nothing is deleted, not even a file that was at path beforehand.
void createCompany(const QString &path, const QString &companyName, const QString &remark)
{
    // Made private before SQLite opens it; its journals take the database file's mode.
    createPrivateFile(path);
    // The database object lives inside the try so that unwinding destroys it before the handler
    // deletes its files. Windows, for one, normally refuses to remove a file that is still open.
    try {
        SqliteDb db(path, SqliteDb::Mode::Create);
        createCompanySchema(db, companyName, remark);
    } catch (...) {
        // Leave nothing half-made behind.
        QFile::remove(path);
        // SQLite keeps these two files beside the database in WAL mode. If they do not exist,
        // remove just returns false, which is ignored here.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

void createDemoCompany(const QString &path)
{
    createCompany(path, QString::fromLatin1(DemoCompanyName),
                  QStringLiteral("Demo company for trying out document imports"));
    {
        // The block ends this connection before insertDocuments opens a session on the same file.
        // A single transaction spares SQLite a commit per row and makes the master data appear all
        // at once.
        SqliteDb db(path, SqliteDb::Mode::ReadWrite);
        Transaction transaction(db);
        insertMasters(db);
        transaction.commit();
    }
    insertDocuments(path);
    // Leave a single self-contained file, ready to be copied.
    SqliteDb db(path, SqliteDb::Mode::ReadWrite);
    // Committed pages may still sit in the -wal file. TRUNCATE copies them into the database and
    // cuts that file to zero length, which can finish only when no other connection is in the way,
    // so the session must be gone by now.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace vantora
