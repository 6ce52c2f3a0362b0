// A grid over 50,000 rows: attaching, scrolling to the end and marking every row, each beside
// the time to walk the dataset's rows once. Run with QT_QPA_PLATFORM=offscreen.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "support/feedback/RowMarking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The table builder, the report text and the check on the last record share this count, so
// changing it here keeps the three in step.
constexpr int Rows = 50000;

// The documents' table that marking serves keeps no change log; `logChanges` measures a table
// that does, beside it.
std::unique_ptr<plat::ClientDataSet> makeTable(bool logChanges = false)
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->SetLogChanges(logChanges);
    plat::FieldDef amount = plat::FieldDef::make("DOCAMT", plat::FieldType::FMTBcd, 16);
    amount.scale = 2;
    ds->FieldDefsList() = {
        plat::FieldDef::make("Checked", plat::FieldType::WideString, 1),
        plat::FieldDef::make("DOCKEY", plat::FieldType::Integer),
        plat::FieldDef::make("DOCNO", plat::FieldType::WideString, 20, true),
        amount,
    };
    ds->CreateDataSet();
    // The fill runs with controls disabled until the loop ends. First then brings the cursor back
    // from the last appended row, so callers get the table standing on its first row.
    ds->DisableControls();
    plat::Field *checked = ds->FieldByName("Checked");
    plat::Field *key = ds->FieldByName("DOCKEY");
    plat::Field *no = ds->FieldByName("DOCNO");
    plat::Field *amt = ds->FieldByName("DOCAMT");
    for (int i = 0; i < Rows; ++i) {
        ds->Append();
        checked->SetAsString("F");
        key->SetValue(plat::Variant(std::int32_t(i + 1)));
        // The number is padded to six digits: i = 0 gives IV-000001 and i = 49999 gives IV-050000.
        no->SetAsString(QStringLiteral("IV-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        // Amounts run from 0.25 to 999.25 and start again after 1000 rows. Fifty such runs of
        // 499,750 make a column total of 24,987,500.
        amt->SetValue(plat::Variant(double(i % 1000) + 0.25));
        ds->Post();
    }
    ds->EnableControls();
    ds->First();
    return ds;
}

// Times one pass that reads a single text field per row, the yardstick for the other figures. The
// field lookup and the return to the first row fall inside the timed span.
double walk(plat::ClientDataSet &ds)
{
    QElapsedTimer t;
    t.start();
    plat::Field *no = ds.FieldByName("DOCNO");
    qsizetype chars = 0;
    ds.DisableControls();
    ds.First();
    while (!ds.Eof()) {
        chars += no->AsString().size();
        ds.Next();
    }
    ds.First();
    ds.EnableControls();
    const double ms = t.nsecsElapsed() / 1e6;
    // Using the total gives the reads a visible result, so they cannot be dropped as unused work;
    // it also reveals a table without text.
    if (chars == 0)
        std::printf("empty walk\n");
    return ms;
}

void report(const char *what, double ms, double walkMs)
{
    // The ratio divides by the walk's time, so 30 ms beside a walk of 12 ms prints 2.50x.
    std::printf("%s: %.1f ms (%.2fx the walk of %.1f ms over %d rows)\n", what, ms, ms / walkMs,
                walkMs, Rows);
}

// Each figure is the best of a few rounds: on a shared machine a single round measures the
// neighbours as much as the grid.
constexpr int Rounds = 3;

template <typename Work> double best(Work &&work)
{
    double ms = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double m = work();
        // The first round seeds the minimum, since the starting 0 would otherwise win. Rounds of
        // 5.0, 4.2 and 4.6 ms give 4.2.
        ms = round == 0 ? m : std::min(ms, m);
    }
    return ms;
}

plat::GridViewDef gridOf(plat::ClientDataSet *ds)
{
    plat::GridViewDef def;
    def.dataSet = ds;
    // Column order matters to main, which reads the footers by position: 0 is the check box, 1 the
    // record count, 2 the amount total.
    def.columns = {
        plat::GridColumn{.name = "gvMainChecked",
                         .field = "Checked",
                         .width = 32,
                         .editor = plat::ColumnEditor::CheckBoxTF},
        plat::GridColumn{.name = "gvMainDocNo",
                         .field = "DOCNO",
                         .caption = "Doc No",
                         .footer = {plat::FooterSummary::Count, "# record(s)"}},
        plat::GridColumn{.name = "gvMainAmount",
                         .field = "DOCAMT",
                         .caption = "Amount",
                         .displayFormat = ",0.00;(,0.00)",
                         .footer = {plat::FooterSummary::Sum, "#,0.00;-#,0.00"}},
    };
    def.options.multiSelect = true;
    def.options.footer = true;
    def.options.indicator = true;
    return def;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared before the view, so it is destroyed after the view that points to it.
    auto ds = makeTable();
    const double walkMs = best([&] { return walk(*ds); });
    std::printf("walk rows once: %.1f ms over %d rows (best of %d)\n", walkMs, Rows, Rounds);

    // the dataset's own share of marking: the same work on a table that no view shows
    {
        auto bare = makeTable();
        int round = 0;
        report("MarkAllRecords without a view", best([&] {
                   QElapsedTimer t;
                   t.start();
                   // The rounds write "T", "F", "T" to a table filled with "F", so each one
                   // changes the value in the rows instead of writing it again.
                   MarkAllRecords(++round % 2 ? "T" : "F", bare.get());
                   return t.nsecsElapsed() / 1e6;
               }),
               walkMs);
    }

    {
        auto logged = makeTable(true);
        int round = 0;
        report("MarkAllRecords without a view, change log on", best([&] {
                   QElapsedTimer t;
                   t.start();
                   MarkAllRecords(++round % 2 ? "T" : "F", logged.get());
                   return t.nsecsElapsed() / 1e6;
               }),
               walkMs);
    }

    // a grid attached and shown in each round; the last one stays for the figures below
    std::unique_ptr<plat::GridView> view;
    report("attach", best([&] {
               // The previous round's grid is destroyed before the timer starts; left to the
               // assignment below, that work would be counted as attaching.
               view.reset();
               QElapsedTimer t;
               t.start();
               view = std::make_unique<plat::GridView>(gridOf(ds.get()));
               view->resize(800, 600);
               view->show();
               QCoreApplication::processEvents();
               view->repaint();
               return t.nsecsElapsed() / 1e6;
           }),
           walkMs);

    report("scroll to end", best([&] {
               // Goes back to the top untimed. Without it the later rounds would start on the last
               // row, and best would pick a scroll that moved nowhere.
               view->setFocusedRowIndex(0);
               QCoreApplication::processEvents();
               QElapsedTimer t;
               t.start();
               view->setFocusedRowIndex(view->rowCount() - 1);
               QCoreApplication::processEvents();
               view->repaint();
               return t.nsecsElapsed() / 1e6;
           }),
           walkMs);
    // Row indexes start at 0 and record numbers at 1, so index 49999 must stand at record 50000.
    if (ds->RecNo() != Rows)
        std::printf("scroll to end: dataset at %d, expected %d\n", ds->RecNo(), Rows);

    int round = 0;
    report("MarkAllRecords", best([&] {
               // the last round marks every row "T"
               const QString value = ++round % 2 ? QStringLiteral("T") : QStringLiteral("F");
               QElapsedTimer t;
               t.start();
               MarkAllRecords(value, ds.get());
               // Pending events and the repaint are timed too, so the figure includes the view
               // catching up with the marking.
               QCoreApplication::processEvents();
               view->repaint();
               return t.nsecsElapsed() / 1e6;
           }),
           walkMs);
    std::printf("footer: %s, %s\n", qPrintable(view->footerText(1)),
                qPrintable(view->footerText(2)));
    return 0;
}
