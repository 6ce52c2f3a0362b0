// A grid over 50,000 rows: attaching, scrolling to the end and marking every row, each beside
// the time to walk the dataset's rows once. Run with QT_QPA_PLATFORM=offscreen.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/GridView.h"
#include "support/feedback/RowMarking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>

namespace {

constexpr int Rows = 50000;

std::unique_ptr<plat::ClientDataSet> makeTable()
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    plat::FieldDef amount = plat::FieldDef::make("DOCAMT", plat::FieldType::FMTBcd, 16);
    amount.scale = 2;
    ds->FieldDefsList() = {
        plat::FieldDef::make("Checked", plat::FieldType::WideString, 1),
        plat::FieldDef::make("DOCKEY", plat::FieldType::Integer),
        plat::FieldDef::make("DOCNO", plat::FieldType::WideString, 20, true),
        amount,
    };
    ds->CreateDataSet();
    ds->DisableControls();
    plat::Field *checked = ds->FieldByName("Checked");
    plat::Field *key = ds->FieldByName("DOCKEY");
    plat::Field *no = ds->FieldByName("DOCNO");
    plat::Field *amt = ds->FieldByName("DOCAMT");
    for (int i = 0; i < Rows; ++i) {
        ds->Append();
        checked->SetAsString("F");
        key->SetValue(plat::Variant(std::int32_t(i + 1)));
        no->SetAsString(QStringLiteral("IV-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        amt->SetValue(plat::Variant(double(i % 1000) + 0.25));
        ds->Post();
    }
    ds->EnableControls();
    ds->First();
    return ds;
}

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
    if (chars == 0)
        std::printf("empty walk\n");
    return ms;
}

void report(const char *what, double ms, double walkMs)
{
    std::printf("%s: %.1f ms (%.2fx the walk of %.1f ms over %d rows)\n", what, ms, ms / walkMs,
                walkMs, Rows);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto ds = makeTable();
    const double walkMs = walk(*ds);
    std::printf("walk rows once: %.1f ms over %d rows\n", walkMs, Rows);

    // the dataset's own share of marking: the same work on a table that no view shows
    {
        auto bare = makeTable();
        QElapsedTimer t;
        t.start();
        MarkAllRecords("T", bare.get());
        report("MarkAllRecords without a view", t.nsecsElapsed() / 1e6, walkMs);
    }

    plat::GridViewDef def;
    def.dataSet = ds.get();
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

    QElapsedTimer t;
    t.start();
    plat::GridView view(def);
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    report("attach", t.nsecsElapsed() / 1e6, walkMs);

    t.restart();
    view.setFocusedRowIndex(view.rowCount() - 1);
    QCoreApplication::processEvents();
    view.repaint();
    report("scroll to end", t.nsecsElapsed() / 1e6, walkMs);
    if (ds->RecNo() != Rows)
        std::printf("scroll to end: dataset at %d, expected %d\n", ds->RecNo(), Rows);

    t.restart();
    MarkAllRecords("T", ds.get());
    QCoreApplication::processEvents();
    view.repaint();
    report("MarkAllRecords", t.nsecsElapsed() / 1e6, walkMs);
    std::printf("footer: %s, %s\n", qPrintable(view.footerText(1)), qPrintable(view.footerText(2)));
    return 0;
}
