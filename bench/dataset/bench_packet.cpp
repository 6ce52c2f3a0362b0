// Packet throughput: reading document packets into datasets and writing them again, beside a
// plain XML parser that parses the same bytes and walks every attribute. Prints one line per
// measurement.

#include "DocumentPackets.h"
#include "platform/dataset/ClientDataSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <vector>

using namespace plat;

namespace {

// Reads one figure of this process from the Linux status file. For the key "VmRSS:" the rest of
// the line, such as "  20480 kB", is trimmed and split at the space, giving 20480. The key needs
// its colon, or the number would not come first. Answers -1 when the file cannot be opened or no
// line starts with the key.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

std::size_t allocatedBytes()
{
    // glibc counts blocks taken from its arenas and large blocks mapped on their own separately;
    // without the second figure, big buffers would be missing from the sum.
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Visits the attributes of a node and of its descendants, measuring names and values so that their
// bytes are really read. The sum ends up in main's exit code, which gives the work a use.
std::size_t walk(const pugi::xml_node &node)
{
    std::size_t n = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        n += std::strlen(a.name()) + std::strlen(a.value());
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        n += walk(c);
    return n;
}

// MB here means 1024 * 1024 bytes, as in the sizes main prints.
double mbPerSecond(std::size_t bytes, qint64 ns)
{
    return double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9);
}

// One row over many fields: reading must stay linear in the number of fields. Each round names
// its fields apart, so no round reads metadata parsed before.
QByteArray widePacket(int fields, int round)
{
    const QByteArray suffix = "_" + QByteArray::number(round);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "
                     "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    QByteArray row = "<ROW";
    for (int i = 0; i < fields; ++i) {
        const QByteArray name = "F" + QByteArray::number(i) + suffix;
        xml += "<FIELD attrname=\"" + name + "\" fieldtype=\"i4\"/>";
        row += " " + name + "=\"" + QByteArray::number(i) + "\"";
    }
    // The row names its fields backwards, so no attribute is where the field order expects it.
    QByteArray reversed = "<ROW";
    for (int i = fields - 1; i >= 0; --i)
        reversed += " F" + QByteArray::number(i) + suffix + "=\"" + QByteArray::number(i) + "\"";
    // Neither row was closed while it was built; both get their "/>" here. With two fields in
    // round 0, the first row reads F0_0, F1_0 and the second F1_0, F0_0.
    return xml + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + row + "/>" + reversed +
           "/></ROWDATA></DATAPACKET>";
}

void wideRows()
{
    // Linear reading shows as 20,000 fields taking about ten times as long as 2,000. The packet is
    // built before the clock starts, and the dataset is destroyed after the time is read, so
    // neither counts.
    for (const int fields : {2000, 8000, 20000}) {
        qint64 best = -1;
        qsizetype size = 0;
        for (int round = 0; round < 3; ++round) {
            const QByteArray packet = widePacket(fields, round);
            size = packet.size();
            QElapsedTimer t;
            t.start();
            ClientDataSet ds;
            ds.SetData(packet);
            const qint64 ns = t.nsecsElapsed();
            // A negative best means that no round has been timed yet, so the first time is taken
            // as it is.
            best = best < 0 ? ns : std::min(best, ns);
        }
        std::printf("packet of %d fields (%.1f KB, two rows): read in %.1f ms\n", fields,
                    double(size) / 1024.0, double(best) / 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    wideRows();
    const int documents = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int resident = argc > 2 ? std::atoi(argv[2]) : 5000;
    // Covers the larger of the two counts, because the throughput part and the memory part both
    // index into this list from 0. The seed is fixed, so repeated runs measure the same documents.
    const QList<QByteArray> packets =
        makeDocumentPackets(std::max(documents, resident), 10, 20240131u);
    std::size_t bytes = 0;
    for (int i = 0; i < documents; ++i)
        bytes += std::size_t(packets[i].size());
    std::printf("packets: %d documents (1 header of 55 fields, 10 lines of 38 fields), %.1f MB, "
                "%.1f KB each\n",
                documents, double(bytes) / 1048576.0, double(bytes) / documents / 1024.0);

    // Best of three rounds for each side, alternating, in the same run.
    qint64 parseNs = -1;
    qint64 readNs = -1;
    qint64 writeNs = -1;
    std::size_t written = 0;
    std::size_t sink = 0;
    // Each round times three passes over the same documents: parse and walk, read into datasets,
    // write back. Each pass keeps its own best, so the printed ratio may combine times from
    // different rounds.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < documents; ++i) {
            pugi::xml_document doc;
            // load_buffer() parses a private copy, so the packet stays unchanged for the dataset
            // pass and the later rounds.
            doc.load_buffer(packets[i].constData(), std::size_t(packets[i].size()));
            sink += walk(doc);
        }
        const qint64 p = t.nsecsElapsed();
        parseNs = parseNs < 0 ? p : std::min(parseNs, p);

        // The datasets outlive the read pass because the write pass serialises them. They are
        // destroyed at the end of the round, after both times are taken, whereas the parsed XML
        // documents above die within their measured time.
        std::vector<std::unique_ptr<ClientDataSet>> sets;
        sets.reserve(std::size_t(documents));
        t.restart();
        for (int i = 0; i < documents; ++i) {
            auto ds = std::make_unique<ClientDataSet>();
            ds->SetData(packets[i]);
            sets.push_back(std::move(ds));
        }
        const qint64 r = t.nsecsElapsed();
        readNs = readNs < 0 ? r : std::min(readNs, r);

        // Reset in each round, so that after the loop it holds the bytes of one pass and can be
        // compared with the input size.
        written = 0;
        t.restart();
        for (auto &ds : sets)
            written += std::size_t(ds->Data().size());
        const qint64 w = t.nsecsElapsed();
        writeNs = writeNs < 0 ? w : std::min(writeNs, w);
    }
    // Equal totals show that writing gave back as many bytes as were read; the contents themselves
    // are not compared.
    if (written != bytes)
        std::printf("warning: written %zu bytes, read %zu\n", written, bytes);

    const double parseMb = mbPerSecond(bytes, parseNs);
    const double readMb = mbPerSecond(bytes, readNs);
    const double writeMb = mbPerSecond(written, writeNs);
    std::printf("plain XML parse+walk (pugixml): %.1f MB/s, %.0f documents/s\n", parseMb,
                documents / (double(parseNs) / 1e9));
    std::printf("packet read into dataset: %.1f MB/s, %.0f documents/s, ratio to plain parse %.2fx "
                "(goal <= 2x)\n",
                readMb, documents / (double(readNs) / 1e9), double(readNs) / double(parseNs));
    std::printf("packet write from dataset: %.1f MB/s, %.0f documents/s\n", writeMb,
                documents / (double(writeNs) / 1e9));

    // Memory held by loaded documents: each in its own dataset, all kept at once.
    std::size_t residentBytes = 0;
    for (int i = 0; i < resident; ++i)
        residentBytes += std::size_t(packets[i].size());
    // Hands freed memory from the throughput rounds back to the system. Otherwise the new datasets
    // could reuse pages that are still resident, and the growth would come out too small.
    malloc_trim(0);
    const std::size_t before = allocatedBytes();
    const long rssBefore = statusKb("VmRSS:");
    {
        // The packets already exist when the baseline is taken, so they are not part of the
        // growth. The figures must be read inside this block, while the datasets are still alive.
        std::vector<std::unique_ptr<ClientDataSet>> sets;
        sets.reserve(std::size_t(resident));
        for (int i = 0; i < resident; ++i) {
            auto ds = std::make_unique<ClientDataSet>();
            ds->SetData(packets[i]);
            sets.push_back(std::move(ds));
        }
        // Taken before the status file is read, so that the buffers used for reading it do not
        // enter the figure.
        const std::size_t held = allocatedBytes() - before;
        const long rssAfter = statusKb("VmRSS:");
        std::printf("memory for %d loaded documents: %.1f MB allocated (%.2fx their %.1f MB of "
                    "XML, goal < 2x); "
                    "resident grew %.1f MB; peak resident of the run %.1f MB\n",
                    resident, double(held) / 1048576.0, double(held) / double(residentBytes),
                    double(residentBytes) / 1048576.0, double(rssAfter - rssBefore) / 1024.0,
                    double(statusKb("VmHWM:")) / 1024.0);
    }
    // The walk found no attribute text at all if sink is still zero, and the program then reports
    // failure.
    return sink == 0 ? 1 : 0;
}
