// Extracts an archive of 5,000 document packets, stored, deflated and LZMA, and runs Debian's
// unzip on the stored and deflated ones in the same run. One line per measurement:
//   extract deflated: 5000 entries, 17.3 MB, best 210.4 ms, median 215.0 ms, 23764 entries/s
#include "ZipArchiveBuilder.h"
#include "platform/archive/ZipFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int Documents = 5000;
constexpr int LinesPerDocument = 10;
// An odd count, so index 7 / 2 = 3 of the sorted times is the exact middle and the median needs no
// averaging.
constexpr int Runs = 7;

// A document packet of realistic size: a header row and ten nested line rows.
QByteArray documentPacket(int n)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"
                     "<METADATA><FIELDS><FIELD attrname=\"DOCKEY\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"DOCNO\" fieldtype=\"string\" WIDTH=\"20\"/>"
                     "<FIELD attrname=\"CODE\" fieldtype=\"string\" WIDTH=\"10\"/>"
                     "<FIELD attrname=\"sdsDocDetail\" fieldtype=\"nested\"/></FIELDS>"
                     "</METADATA><ROWDATA>\n";
    // Chained arg() calls fill the lowest-numbered placeholder still open, so their order must
    // follow the numbers. Document 100 gets DOCNO PI-000100 and CODE 400-S003, as 100 % 97 = 3;
    // the codes repeat after 97 documents.
    xml +=
        QStringLiteral("<ROW DOCKEY=\"%1\" DOCNO=\"PI-%2\" CODE=\"400-S%3\" DOCDATE=\"20240517\" "
                       "DESCRIPTION=\"Purchase Invoice\" CURRENCYRATE=\"1\"><sdsDocDetail>\n")
            .arg(n)
            .arg(n, 6, 10, QChar(u'0'))
            .arg(n % 97, 3, 10, QChar(u'0'))
            .toUtf8();
    for (int line = 1; line <= LinesPerDocument; ++line)
        xml += QStringLiteral("<ROWsdsDocDetail DTLKEY=\"%1\" SEQ=\"%2\" ITEMCODE=\"ITEM-%3\" "
                              "DESCRIPTION=\"Item number %3 of document %4\" QTY=\"%5\" "
                              "UOM=\"UNIT\" UNITPRICE=\"%6.2500\" TAX=\"SR\" TAXAMT=\"%7.00\" "
                              "AMOUNT=\"%8.00\"/>\n")
                   .arg(n * 100 + line)
                   .arg(line * 1000)
                   .arg((n * 7 + line * 13) % 500)
                   .arg(n)
                   .arg(line)
                   .arg(10 + (n + line) % 90)
                   .arg((n + line) % 60)
                   .arg(line * (10 + (n + line) % 90))
                   .toUtf8();
    xml += "</sdsDocDetail></ROW></ROWDATA></DATAPACKET>\n";
    return xml;
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    // A floating-point duration keeps the fractions of a millisecond that a cast to whole
    // milliseconds would drop.
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times the run on an emptied folder each time; answers the sorted times in ms.
QList<double> timeRuns(const QString &folder, const std::function<bool()> &run)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        // Emptying the folder comes before the clock starts, so a run does not pay for deleting
        // the files of the run before it, and it creates files instead of overwriting them.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const auto start = std::chrono::steady_clock::now();
        // One failed run discards the times already taken; report() reads the empty list as a
        // failure.
        if (!run())
            return {};
        times << milliseconds(std::chrono::steady_clock::now() - start);
    }
    // report() depends on ascending order: it takes the first time as the best and the middle one
    // as the median.
    std::sort(times.begin(), times.end());
    return times;
}

// bytes is the uncompressed size of the packets, so the MB/s figures compare across methods. Both
// rates come from the median, not the best time: a median of 200 ms gives 5000 / 0.2 = 25,000
// entries/s. The entry count is the constant Documents, so the timed run has to cover a whole
// archive.
void report(QTextStream &out, const QString &what, qint64 bytes, const QList<double> &times)
{
    if (times.isEmpty()) {
        out << what << ": failed\n";
        return;
    }
    const double best = times.first();
    const double median = times.at(times.size() / 2);
    out << what
        << QStringLiteral(": %1 entries, %2 MB, best %3 ms, median %4 ms, %5 entries/s, "
                          "%6 MB/s\n")
               .arg(Documents)
               .arg(double(bytes) / 1e6, 0, 'f', 1)
               .arg(best, 0, 'f', 1)
               .arg(median, 0, 'f', 1)
               .arg(Documents / (median / 1000.0), 0, 'f', 0)
               .arg(double(bytes) / 1e6 / (median / 1000.0), 0, 'f', 0);
    out.flush();
}

} // namespace

// The packets are built once and kept, so the three archives hold the same content and differ in
// method alone. Extraction and unzip then work on the same archive file and the same target
// folder. The temporary folder is removed with its contents when main returns, also on the early
// returns after it was made.
int main()
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QList<QByteArray> packets;
    qint64 bytes = 0;
    for (int n = 1; n <= Documents; ++n) {
        packets << documentPacket(n);
        bytes += packets.last().size();
    }

    struct Kind
    {
        const char *name;
        ZipArchiveBuilder::Method method;
    };
    const Kind kinds[] = {{"stored", ZipArchiveBuilder::Stored},
                          {"deflated", ZipArchiveBuilder::Deflated},
                          {"LZMA", ZipArchiveBuilder::Lzma}};
    // Empty when no unzip is found on the PATH; the loop then prints a line saying so in place of
    // a measurement.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString target = dir.filePath(QStringLiteral("Temp"));

    for (const Kind &kind : kinds) {
        ZipArchiveBuilder zip;
        for (int n = 1; n <= Documents; ++n)
            zip.addWithMethod(QStringLiteral("PI-%1.xml").arg(n, 6, 10, QChar(u'0')),
                              packets.at(n - 1), kind.method);
        const QString archive = dir.filePath(QStringLiteral("%1.zip").arg(kind.name));
        if (!zip.save(archive))
            return 1;
        out << QStringLiteral("archive %1: %2 MB on disk\n")
                   .arg(kind.name)
                   .arg(double(QFileInfo(archive).size()) / 1e6, 0, 'f', 1);

        report(out, QStringLiteral("extract %1").arg(kind.name), bytes, timeRuns(target, [&] {
                   plat::ZipFile::ExtractZipFile(archive, target);
                   return true;
               }));

        // Tested before the search result for unzip, so LZMA prints neither an unzip measurement
        // nor a skip line.
        if (kind.method == ZipArchiveBuilder::Lzma)
            continue;
        if (unzip.isEmpty()) {
            out << QStringLiteral("unzip -q %1: skipped, unzip is not installed\n").arg(kind.name);
            continue;
        }
        report(out, QStringLiteral("unzip -q %1").arg(kind.name), bytes, timeRuns(target, [&] {
                   // execute() waits for the process to end, so the time includes starting it. A
                   // program that cannot start or that crashes gives a negative value and counts
                   // as failed, like a non-zero exit code. With -o unzip does not stop to ask
                   // about existing files, and -q keeps the entry names out of the report.
                   return QProcess::execute(unzip, {"-q", "-o", archive, "-d", target}) == 0;
               }));
    }

    rusage usage{};
    // RUSAGE_SELF leaves out the unzip child processes. Linux gives ru_maxrss in kilobytes, so one
    // division by 1024 reaches MB.
    getrusage(RUSAGE_SELF, &usage);
    out << QStringLiteral("peak memory: %1 MB (archives and packets held for the run included)\n")
               .arg(double(usage.ru_maxrss) / 1024.0, 0, 'f', 1);
    return 0;
}
