// A whole import of a large archive through the program's own windows: extraction, loading,
// Change, Verify and Post of a purchase invoice archive into a demo company, each in documents
// per second, then the peak resident memory. Beside Post it times the floor of Post: the same
// documents inserted straight into a copy of the company database (one transaction each, WAL, the
// server's sync setting), and prints Post's share of that rate, the whole import's time and the
// peak memory's share of the archive's XML (the program's own: writing the archive and the raw
// inserts are left out).
//
//   bench_import [--documents N] [--quiet-grids]      (N: 5000 unless given; "bench_import N" too)
//
// --quiet-grids keeps the grids from following the rows during Change and Post (the datasets'
// controls are disabled around the two clicks), to show what the grids cost there. After the
// first Change, Change runs again nine times each way in turn, and the grids' share is printed.

#include "DocumentWindowFixture.h"
#include "LargeArchive.h"
#include "RawInserts.h"
#include "import/fmQuarnUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/LookupComboBox.h"
#include "shell/fmMainUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

const QString kPosted = QStringLiteral("Record(s) successfully posted to database");

// A figure of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when not found.
qint64 statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts VmHWM again from the present resident size.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::fprintf(stderr, "  (the peak memory could not be reset: it includes the writing)\n");
}

void report(const char *step, int documents, qint64 nanoseconds)
{
    const double ms = double(nanoseconds) / 1e6;
    std::printf("import %s: %d documents in %.1f ms, %.1f documents/s\n", step, documents, ms,
                ms > 0 ? documents * 1000.0 / ms : 0.0);
    std::fflush(stdout);
    std::fprintf(stderr, "  (after %s: VmRSS %lld kB, VmHWM %lld kB)\n", step,
                 statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
}

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(what));
    return 1;
}

int countWhere(const DocumentWindowFixture &app, const QString &sql)
{
    const QStringList n = packetColumn(app.company.server()->DBManager()->Execute(sql), "N");
    return n.isEmpty() ? -1 : n.first().toInt();
}

int marked(plat::ClientDataSet *master)
{
    // The grid need not follow this walk.
    master->DisableControls();
    int count = 0;
    for (master->First(); !master->Eof(); master->Next())
        count += master->FieldByName("Checked")->AsString() == QLatin1String("T");
    master->First();
    master->EnableControls();
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    // A benchmark, not a test: nobody sets the platform for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int documents = 5000;
    bool quietGrids = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--quiet-grids") == 0)
            quietGrids = true;
        else if (qstrcmp(argv[i], "--documents") == 0 && i + 1 < argc)
            documents = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] != '-')
            documents = std::max(1, std::atoi(argv[i]));
        else
            return fail(QStringLiteral("usage: bench_import [--documents N] [--quiet-grids]"));
    }

    DocumentWindowFixture app;
    // The exporter's sales codes become our purchase codes.
    app.storeTaxMap({"SR>TX", "SV>IM", "ZR>NR"});
    QElapsedTimer timer;
    timer.start();
    const LargeArchive archive =
        writeLargeArchive(app.dir.filePath(QStringLiteral("PH_PI-large.zip")), documents, 10);
    std::fprintf(stderr,
                 "  (archive of %d documents written in %.1f s: %lld bytes, %lld deflated)\n",
                 documents, double(timer.nsecsElapsed()) / 1e9, archive.uncompressedBytes,
                 archive.compressedBytes);
    // The peak that counts is the program's, not that of writing the archive above; the heap that
    // writing freed goes back too, so that the size before the import is the program's own.
    malloc_trim(0);
    resetPeakMemory();
    std::fprintf(stderr, "  (before the import: VmRSS %lld kB)\n", statusKilobytes("VmRSS"));
    const int before = countWhere(app, "SELECT COUNT(*) AS N FROM PH_PI");
    const int linesBefore = countWhere(app, "SELECT COUNT(*) AS N FROM PH_PIDTL");

    // Shown as the program shows it, so that the grids' painting is part of every figure.
    app.main->resize(1400, 900);
    app.main->show();
    auto *w = app.open<TfmQuarn>(QStringLiteral("dxbb_PH_PI"));
    if (!w)
        return fail(QStringLiteral("the purchase invoice window did not open"));

    // Extraction on its own, as Get File starts with it.
    timer.start();
    fmMain->UnZipFile(archive.path);
    const qint64 extraction = timer.nsecsElapsed();
    report("extraction", documents, extraction);

    // Get File extracts again and loads; loading is what is left after extraction.
    app.prompts.nextFileName = archive.path;
    timer.start();
    w->btnGetFile->click();
    const qint64 getFile = timer.nsecsElapsed();
    if (!app.prompts.errors.isEmpty())
        return fail(QStringLiteral("Get File: ") + app.prompts.errors.join(QStringLiteral("; ")));
    if (w->cdsMain->RecordCount() != documents)
        return fail(QStringLiteral("Get File loaded %1 documents").arg(w->cdsMain->RecordCount()));
    report("loading", documents, std::max<qint64>(0, getFile - extraction));

    // Clicks a button of the window, with the grids quiet when asked; the time taken.
    const auto timedClick = [&](QPushButton *button, bool quiet) {
        // The window as a user sees it before a click: what the last step left is painted.
        for (int pass = 0; pass < 10; ++pass) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QElapsedTimer clock;
        clock.start();
        if (quiet) {
            w->cdsMain->DisableControls();
            w->cdsDtl->DisableControls();
        }
        button->click();
        if (quiet) {
            w->cdsDtl->EnableControls();
            w->cdsMain->EnableControls();
        }
        return clock.nsecsElapsed();
    };

    w->edCode->setValue(QStringLiteral("400-K001"));
    const qint64 change = timedClick(w->btnChange, quietGrids);
    if (app.prompts.informations.value(app.prompts.informations.size() - 1) !=
        QLatin1String("Changes Done."))
        return fail(QStringLiteral("Change did not finish: ") +
                    app.prompts.errors.join(QStringLiteral("; ")));
    report("change", documents, change);

    // The same Change again, with the grids following and quiet in turn, in this one process:
    // the grids' share without the differences between runs. Each pair runs back to back, the
    // one or the other first, so that its ratio sees one state of the machine. The tax map maps
    // nothing twice, so every pass does the same work.
    constexpr int kPairs = 9;
    QList<qint64> following, quiet;
    QList<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        qint64 taken[2] = {};
        const bool quietFirst = pair % 2 == 1;
        for (const bool quietNow : {quietFirst, !quietFirst})
            taken[quietNow] = timedClick(w->btnChange, quietNow);
        following << taken[0];
        quiet << taken[1];
        ratios << double(taken[0]) / double(taken[1]);
    }
    std::sort(following.begin(), following.end());
    std::sort(quiet.begin(), quiet.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("import change again: grids following %.1f ms, quiet %.1f ms (medians of %d, in "
                "turn), %.2f of the quiet time (median of the pairs)\n",
                double(following[kPairs / 2]) / 1e6, double(quiet[kPairs / 2]) / 1e6, kPairs,
                ratios[kPairs / 2]);

    const qint64 verify = timedClick(w->btnVerify, false);
    const int passed = marked(w->cdsMain);
    if (passed != documents)
        return fail(QStringLiteral("Verify passed %1 of %2 documents; first status: %3")
                        .arg(passed)
                        .arg(documents)
                        .arg(w->cdsMain->FieldByName("Status")->AsString().trimmed()));
    report("verify", documents, verify);

    // The raw inserts are the benchmark's own work, kept out of the program's memory.
    const qint64 raw = timeRawInsertsApart(app.company.databasePath(), app.dir.filePath("raw.db"),
                                           QStringLiteral("PH_PI"), *w->cdsMain, *w->cdsDtl);
    if (raw < 0)
        return fail(QStringLiteral("the raw inserts failed"));
    report("raw inserts", documents, raw);

    const qint64 post = timedClick(w->btnPost, quietGrids);
    if (!app.prompts.errors.isEmpty() || app.prompts.informations.last() != kPosted)
        return fail(QStringLiteral("Post: ") + app.prompts.errors.join(QStringLiteral("; ")));
    const int posted = countWhere(app, "SELECT COUNT(*) AS N FROM PH_PI") - before;
    if (posted != documents)
        return fail(QStringLiteral("Post stored %1 of %2 documents").arg(posted).arg(documents));
    const int postedLines = countWhere(app, "SELECT COUNT(*) AS N FROM PH_PIDTL") - linesBefore;
    if (postedLines != documents * 10)
        return fail(QStringLiteral("Post stored %1 lines for %2 documents")
                        .arg(postedLines)
                        .arg(documents));
    report("post", documents, post);
    std::printf("import post of the raw inserts' rate: %.2f\n", double(raw) / double(post));
    const qint64 whole =
        extraction + std::max<qint64>(0, getFile - extraction) + change + verify + post;
    std::printf("import whole: %d documents in %.2f s (extraction, loading, change, verify, "
                "post)\n",
                documents, double(whole) / 1e9);

    const qint64 peak = statusKilobytes("VmHWM");
    std::printf("import peak memory: VmHWM %lld kB, archive %lld bytes uncompressed "
                "(%.1f MB, %lld bytes deflated), %.2f of the XML\n",
                peak, archive.uncompressedBytes,
                double(archive.uncompressedBytes) / (1024.0 * 1024.0), archive.compressedBytes,
                double(peak) * 1024.0 / double(archive.uncompressedBytes));
    return 0;
}
