// Editing rows in a client dataset: appending rows one by one (with and without the change log,
// with and without an index order), and Edit/SetAsString/Post over every row beside the time to
// walk the rows once. Prints one line per measurement. Argument: the number of rows (100,000).

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace plat;

namespace {

// The scale is set before amount is copied into the list, and the list is complete before
// CreateDataSet(); a later change to the local amount would not reach the table.
std::unique_ptr<ClientDataSet> emptyTable()
{
    auto ds = std::make_unique<ClientDataSet>();
    FieldDef amount = FieldDef::make("DOCAMT", FieldType::FMTBcd, 16);
    amount.scale = 2;
    ds->FieldDefsList() = {
        FieldDef::make("CHECKED", FieldType::WideString, 1),
        FieldDef::make("DOCKEY", FieldType::Integer),
        FieldDef::make("DOCNO", FieldType::WideString, 20, true),
        FieldDef::make("MEMO", FieldType::WideString, 60),
        amount,
    };
    ds->CreateDataSet();
    return ds;
}

// Keys in ascending order, or scattered (a fixed permutation of 1..rows).
int keyOf(int i, int rows, bool scattered)
{
    if (!scattered)
        return i + 1;
    // The product is taken in 64 bits because 99,999 * 48271 is about 4.8 billion, too large for
    // an int. With 100,000 rows the keys begin 1, 48272, 96543, 44814. No key repeats as long as
    // rows shares no factor with 48271.
    return int((std::int64_t(i) * 48271) % rows) + 1;
}

// Appends rows as a form would: Append, set each field, Post. Returns nanoseconds.
qint64 appendRows(ClientDataSet &ds, int rows, bool scattered)
{
    // Looked up once, before the clock starts, so the append figures contain no search by name.
    // editRows() does search by name for each row, inside its measured time.
    Field *checked = ds.FieldByName("CHECKED");
    Field *key = ds.FieldByName("DOCKEY");
    Field *no = ds.FieldByName("DOCNO");
    Field *memo = ds.FieldByName("MEMO");
    Field *amt = ds.FieldByName("DOCAMT");
    const QString memoText = QStringLiteral("Delivery of goods as ordered");
    QElapsedTimer t;
    t.start();
    // Has to be paired with the EnableControls() after the loop, which still falls within the
    // measured time.
    ds.DisableControls();
    for (int i = 0; i < rows; ++i) {
        const int k = keyOf(i, rows, scattered);
        ds.Append();
        checked->SetAsString(QStringLiteral("F"));
        key->SetValue(Variant(std::int32_t(k)));
        no->SetAsString(QStringLiteral("IV-%1").arg(k, 6, 10, QLatin1Char('0')));
        memo->SetAsString(memoText);
        // A quarter is exact in binary and fits the column's scale of 2: key 1234 gives 234.25.
        amt->SetValue(Variant(double(k % 1000) + 0.25));
        ds.Post();
    }
    ds.EnableControls();
    return t.nsecsElapsed();
}

// The baseline for editRows(): the same pass from First() to Eof(), but reading one string per
// row. Testing the summed length afterwards gives the reads a use, and a sum of zero reveals a
// pass that read nothing.
qint64 walkRows(ClientDataSet &ds)
{
    Field *no = ds.FieldByName("DOCNO");
    qsizetype chars = 0;
    QElapsedTimer t;
    t.start();
    ds.DisableControls();
    ds.First();
    while (!ds.Eof()) {
        chars += no->AsString().size();
        ds.Next();
    }
    ds.EnableControls();
    const qint64 ns = t.nsecsElapsed();
    if (chars == 0)
        std::printf("warning: empty walk\n");
    return ns;
}

// Edit/SetAsString/Post on every row, as row marking does.
qint64 editRows(ClientDataSet &ds, const QString &value)
{
    QElapsedTimer t;
    t.start();
    ds.DisableControls();
    ds.First();
    // Relies on Post() leaving the edited row current and in its place, so that Next() reaches the
    // following row. reportEdit() sets no index, so a new value does not reorder the rows during
    // the pass.
    while (!ds.Eof()) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("CHECKED"))->SetAsString(value);
        ds.Post();
        ds.Next();
    }
    ds.EnableControls();
    return t.nsecsElapsed();
}

double perSecond(int count, qint64 ns)
{
    return count / (double(ns) / 1e9);
}

// Log and index are set while the table is still empty, so the whole run of appends is made under
// them. The row count is compared afterwards, since a rate for rows that did not arrive would mean
// nothing.
void reportAppend(const char *what, int rows, bool log, const QString &index, bool scattered)
{
    auto ds = emptyTable();
    ds->SetLogChanges(log);
    ds->SetIndexFieldNames(index);
    const qint64 ns = appendRows(*ds, rows, scattered);
    if (ds->RecordCount() != rows)
        std::printf("warning: %d rows after appending %d\n", ds->RecordCount(), rows);
    std::printf("append %s: %.0f appends/s (%d rows in %.1f ms)\n", what, perSecond(rows, ns), rows,
                double(ns) / 1e6);
}

// The rows are appended with logging off in both cases, so both start from the same state and the
// log setting applies to the edits alone. The walk goes first, over the same rows; a ratio of
// 3.00x means that editing took three times as long as reading through them.
void reportEdit(const char *what, int rows, bool log)
{
    auto ds = emptyTable();
    ds->SetLogChanges(false);
    appendRows(*ds, rows, false);
    ds->SetLogChanges(log);
    const qint64 walkNs = walkRows(*ds);
    const qint64 ns = editRows(*ds, QStringLiteral("T"));
    std::printf("edit %s: %.0f edits/s (%d rows in %.1f ms, %.2fx the walk of %.1f ms)\n", what,
                perSecond(rows, ns), rows, double(ns) / 1e6, double(ns) / double(walkNs),
                double(walkNs) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    // atoi() gives 0 for text that is not a number. The lower bound of 1 keeps keyOf() from taking
    // a remainder by zero.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    reportAppend("without log", rows, false, QString(), false);
    reportAppend("with log", rows, true, QString(), false);
    reportAppend("with index, keys ascending", rows, false, QStringLiteral("DOCKEY"), false);
    reportAppend("with index, keys scattered", rows, false, QStringLiteral("DOCKEY"), true);
    reportEdit("without log", rows, false);
    reportEdit("with log", rows, true);
    return 0;
}
