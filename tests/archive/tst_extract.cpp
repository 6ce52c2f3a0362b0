/*
 * Builds ZIP archives with ZipArchiveBuilder, some of them damaged or hostile, and runs
 * ZipFile::ExtractZipFile on them in a fresh temporary folder. Successful runs are judged by the
 * files and folders they leave, failed ones by the ArchiveError and by what remains on disk. The
 * builder writes the archive to m_zip, or a test patches the bytes first and writes them itself,
 * and the extraction then goes to a target below the same temporary folder. Anything that lands
 * outside the target therefore shows up beside it.
 */
#include "ZipArchiveBuilder.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/ZipFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using plat::ArchiveError;
using plat::ZipFile;

namespace {

// A file that cannot be opened gives "<missing>" rather than an empty array, so a lost file cannot
// pass for an entry whose content is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because QVERIFY leaves the function with a plain return.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Everything below a folder, relative and sorted; folders end with "/", links with "@".
QStringList tree(const QString &root)
{
    // A folder docs holding b.xml gives "docs/" and "docs/b.xml". A root that does not exist gives
    // an empty list, the same as an empty folder; tests that need to tell the two apart list the
    // parent folder instead.
    QStringList items;
    // Hidden and system items are included so that stray files and dangling links are seen too.
    // Without the FollowSymlinks flag the iterator does not descend into linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString item = QDir(root).relativeFilePath(info.filePath());
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be marked "/".
        if (info.isSymLink())
            item += u'@';
        else if (info.isDir())
            item += u'/';
        items << item;
    }
    // The iterator promises no order, and the tests compare whole lists.
    items.sort();
    return items;
}

// Both "%1" marks are replaced by the one arg() call, so packets with different numbers differ in
// content and a mix-up of two entries is noticed.
QByteArray packet(int n)
{
    return QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                          "<ROWDATA><ROW DOCKEY=\"%1\" DOCNO=\"PI-%1\"/></ROWDATA></DATAPACKET>")
        .arg(n)
        .toUtf8();
}

// More than one read chunk, partly repetitive and partly random, so every decoder has to
// refill its input and its output several times.
QByteArray largeContent()
{
    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data += packet(i);
    // The fixed seed makes every call return the same bytes, which tests rely on when they call
    // this once to build the archive and again to compare.
    QRandomGenerator random(42);
    QByteArray noise(300 * 1024, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 307200 / 4 = 76800.
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    return data + noise;
}

// Where each record with this signature starts: "PK\1\2" central records, "PK\3\4" local headers.
QList<qsizetype> recordsOf(const QByteArray &bytes, const char *signature)
{
    // The search covers all bytes, entry data included, so a signature inside stored data counts
    // as a record as well. Offsets come in ascending order; at(1) is the second match.
    QList<qsizetype> offsets;
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1))
        offsets << at;
    return offsets;
}

// ZIP numbers are little-endian, low byte first. The bytes are overwritten in place, so the array
// must already reach past them.
void putU16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// The low half goes first: 39 is written as 27 00 00 00 in hexadecimal.
void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    putU16(bytes, at, quint16(value & 0xFFFF));
    putU16(bytes, at + 2, quint16(value >> 16));
}

} // namespace

// Qt Test calls a slot ending in _data before the slot it is named after, then runs that slot once
// per row. init() runs before each of these runs, so no test sees the files of another.
class TestExtract : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void methods_data();
    void methods();
    void archiveWrittenByLibzip();
    void foldersCreatedOnTheWay();
    void laterEntryOfSameNameWins();
    void existingFileReplaced();

    void names_data();
    void names();

    void hostileNameRefused_data();
    void hostileNameRefused();
    void linkInTargetNotFollowed();
    void linkFolderInTargetRefused();
    void symlinkEntryWrittenAsPlainFile();

    void unsupportedMethodFailsAtThatEntry();
    void damagedEntry_data();
    void damagedEntry();
    void oversizedEntryRefused();
    void hugeLzmaDictionaryIsCut();
    void badArchive_data();
    void badArchive();
    void mutatedArchivesFailCleanly();

    void failureRemovesOnlyWhatTheExtractionWrote();
    void overlappingEntriesRefused_data();
    void overlappingEntriesRefused();
    void damagedLocalHeader_data();
    void damagedLocalHeader();
    void archiveOverTheTotalLimitRefused();
    void controlCharacterInUtf8NameNamed();

private:
    // Owns the temporary folder; replacing or destroying it deletes the folder with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only a path: the extraction, or a test that needs something there beforehand, creates the
    // folder.
    QString m_target;
    QString m_zip;
};

// Assigning the new folder destroys the one from the run before. The archive lies next to the
// target, not in it, so listings of the target show extracted items alone.
void TestExtract::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_target = m_dir->filePath(QStringLiteral("Temp"));
    m_zip = m_dir->filePath(QStringLiteral("in.zip"));
}

// Four ways of storing times three contents gives twelve rows. The empty content covers streams
// that carry no data, the large one those that outgrow a single buffer.
void TestExtract::methods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("endMarker");
    QTest::addColumn<QByteArray>("content");

    const QByteArray large = largeContent();
    struct Method
    {
        const char *name;
        int method;
        bool endMarker;
    };
    // An LZMA stream may close with an end marker; without one only the declared size tells the
    // decoder where the data stops. Both forms have to be read.
    const Method methods[] = {{"stored", 0, false},
                              {"deflated", 8, false},
                              {"LZMA with end marker", 14, true},
                              {"LZMA without end marker", 14, false}};
    for (const Method &m : methods) {
        QTest::addRow("%s, packet", m.name) << m.method << m.endMarker << packet(1);
        QTest::addRow("%s, empty", m.name) << m.method << m.endMarker << QByteArray();
        QTest::addRow("%s, large", m.name) << m.method << m.endMarker << large;
    }
}

void TestExtract::methods()
{
    QFETCH(int, method);
    QFETCH(bool, endMarker);
    QFETCH(QByteArray, content);

    ZipArchiveBuilder zip;
    ZipArchiveBuilder::Entry entry;
    entry.name = "a.xml";
    entry.data = content;
    entry.method = quint16(method);
    entry.lzmaEndMarker = endMarker;
    // The second entry shows that the first one's reading ended properly and did not disturb what
    // follows.
    zip.add(entry).addStored(QStringLiteral("after.xml"), packet(2));
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(readFile(m_target + "/a.xml"), content);
    QCOMPARE(readFile(m_target + "/after.xml"), packet(2));
    QCOMPARE(tree(m_target), QStringList({"a.xml", "after.xml"}));
}

// Uses saveWithLibzip() in place of the builder's save(), so that the reader is not tested against
// one writer alone.
void TestExtract::archiveWrittenByLibzip()
{
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("a.xml"), packet(1))
        .addFolder(QStringLiteral("docs/"))
        .addStored(QStringLiteral("docs/b.xml"), packet(2))
        .addDeflated(QStringLiteral("docs/c.xml"), largeContent());
    QVERIFY(zip.saveWithLibzip(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(tree(m_target), QStringList({"a.xml", "docs/", "docs/b.xml", "docs/c.xml"}));
    QCOMPARE(readFile(m_target + "/a.xml"), packet(1));
    QCOMPARE(readFile(m_target + "/docs/b.xml"), packet(2));
    QCOMPARE(readFile(m_target + "/docs/c.xml"), largeContent());
}

// Neither the parents of the target nor x, x/y and x/y/z have entries of their own; they must
// appear because a file needs them. The folder entry "empty" has to appear although nothing is
// written into it.
void TestExtract::foldersCreatedOnTheWay()
{
    const QString target = m_dir->filePath(QStringLiteral("not/yet/there"));
    ZipArchiveBuilder zip;
    zip.addLzma(QStringLiteral("x/y/z/deep.xml"), packet(1))
        .addFolder(QStringLiteral("empty"))
        .addStored(QStringLiteral("x/top.xml"), packet(2));
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, target);

    QCOMPARE(tree(target),
             QStringList({"empty/", "x/", "x/top.xml", "x/y/", "x/y/z/", "x/y/z/deep.xml"}));
    QCOMPARE(readFile(target + "/x/y/z/deep.xml"), packet(1));
}

void TestExtract::laterEntryOfSameNameWins()
{
    // Entries are written in the central directory's order, so the second copy is the one left.
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), "first").addDeflated(QStringLiteral("a.xml"), "second");
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(readFile(m_target + "/a.xml"), QByteArray("second"));
}

void TestExtract::existingFileReplaced()
{
    QVERIFY(QDir().mkpath(m_target + "/docs"));
    // The old content is longer than the new, so writing over it without truncating would leave a
    // tail behind and fail the comparison.
    writeFile(m_target + "/docs/b.xml", "old content that is longer than the new one");
    // Without write permission for the owner the file must still be replaced.
    QFile::setPermissions(m_target + "/docs/b.xml", QFile::ReadOwner);
    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("docs/b.xml"), "new");
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(readFile(m_target + "/docs/b.xml"), QByteArray("new"));
}

void TestExtract::names_data()
{
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QString>("unicodePath"); // empty: no 0x7075 field
    QTest::addColumn<bool>("pathCrcMatches");
    QTest::addColumn<bool>("utf8Flag");
    QTest::addColumn<QString>("expected");

    const QString strasse = QStringLiteral("Stra\u00DFe/\u00C4rger \u20AC.xml");
    QTest::newRow("code page 437") << QByteArray("M\x81ller \x84\x94\xE1.xml") << QString() << false
                                   << false << QStringLiteral("M\u00FCller \u00E4\u00F6\u00DF.xml");
    QTest::newRow("code page 437, box drawing")
        << QByteArray("\xC9\xCD\xBB.xml") << QString() << false << false
        << QStringLiteral("\u2554\u2550\u2557.xml");
    QTest::newRow("UTF-8 flag") << strasse.toUtf8() << QString() << false << true << strasse;
    // The two bytes are one letter in UTF-8, but without the flag each is read as a character of
    // its own.
    QTest::newRow("UTF-8 bytes without the flag are code page 437")
        << QByteArray("\xC3\xA4.xml") << QString() << false << false
        << QStringLiteral("\u251C\u00F1.xml");
    // The literal is split after \xE1 because a hexadecimal escape takes as many digits as follow,
    // and the "e" would be read as one of them.
    QTest::newRow("Unicode path field") << QByteArray("Stra\xE1"
                                                      "e/\x8Erger ?.xml")
                                        << strasse << true << false << strasse;
    QTest::newRow("Unicode path field wins over the UTF-8 flag")
        << QByteArray("plain/name.xml") << strasse << true << true << strasse;
    // The field holds a checksum of the stored name. When it does not fit, the name was changed
    // after the field was written, so the stored name counts.
    QTest::newRow("Unicode path field with a stale CRC is ignored")
        << QByteArray("M\x81ller.xml") << strasse << false << false
        << QStringLiteral("M\u00FCller.xml");
}

void TestExtract::names()
{
    QFETCH(QByteArray, storedName);
    QFETCH(QString, unicodePath);
    QFETCH(bool, pathCrcMatches);
    QFETCH(bool, utf8Flag);
    QFETCH(QString, expected);

    ZipArchiveBuilder::Entry entry;
    entry.name = storedName;
    entry.data = packet(7);
    // Bit 11 of the flags declares the name to be UTF-8.
    entry.flags = utf8Flag ? 0x0800 : 0;
    if (!unicodePath.isEmpty())
        entry.extra = ZipArchiveBuilder::unicodePathField(storedName, unicodePath, pathCrcMatches);
    ZipArchiveBuilder zip;
    zip.add(entry);
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    // Reading the content back under the expected path checks the folder step as well as the file
    // name.
    QCOMPARE(readFile(m_target + u'/' + expected), packet(7));
}

// The same kinds of name that the parser refuses, here taken through a whole extraction. Had
// "../escaped.xml" been followed, the file would lie beside the target folder.
void TestExtract::hostileNameRefused_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("dot-dot") << QByteArray("../escaped.xml");
    QTest::newRow("dot-dot after a folder") << QByteArray("docs/../../escaped.xml");
    QTest::newRow("dot-dot with backslashes") << QByteArray("docs\\..\\..\\escaped.xml");
    QTest::newRow("absolute") << QByteArray("/tmp/escaped.xml");
    QTest::newRow("drive") << QByteArray("C:/escaped.xml");
    QTest::newRow("drive relative") << QByteArray("C:escaped.xml");
    QTest::newRow("network path") << QByteArray("\\\\server\\share\\escaped.xml");
    QTest::newRow("dot-dot as a folder") << QByteArray("../escaped/");
}

void TestExtract::hostileNameRefused()
{
    QFETCH(QByteArray, name);

    // The refused entry stands between two good ones, so the test covers both the removal of what
    // came before and the stop before what follows.
    ZipArchiveBuilder zip;
    ZipArchiveBuilder::Entry hostile;
    hostile.name = name;
    hostile.data = "hostile";
    zip.addStored(QStringLiteral("before.xml"), packet(1))
        .add(hostile)
        .addStored(QStringLiteral("after.xml"), packet(2));
    QVERIFY(zip.save(m_zip));

    try {
        // QFAIL returns from the test, so getting past the extraction without an exception ends it
        // as a failure.
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("the hostile name was accepted");
    } catch (const ArchiveError &error) {
        // The error carries the name as stored, with its backslashes, not a tidied form.
        QCOMPARE(error.Entry(), QString::fromUtf8(name));
        QCOMPARE(error.Archive(), m_zip);
        // Only the start of the message is fixed here, as the reason after it depends on the row.
        QVERIFY2(
            error.Message().startsWith(
                QStringLiteral("Cannot extract \"%1\" from \"%2\": ").arg(error.Entry(), m_zip)),
            qPrintable(error.Message()));
    }
    // What came before the refused entry is taken back.
    QCOMPARE(tree(m_target), QStringList());
    // The target folder itself stays, empty, and nothing has appeared next to it.
    QCOMPARE(tree(m_dir->path()), QStringList({"Temp/", "in.zip"}));
}

// A link stands where the entry's file belongs. Opening that path for writing would change the
// file the link points to; instead the link must give way to a plain file.
void TestExtract::linkInTargetNotFollowed()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "keep me");
    QVERIFY(QDir().mkpath(m_target));
    QVERIFY(QFile::link(outside, m_target + "/a.xml"));
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), packet(1));
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(readFile(outside), QByteArray("keep me"));
    QVERIFY(!QFileInfo(m_target + "/a.xml").isSymLink());
    QCOMPARE(readFile(m_target + "/a.xml"), packet(1));
}

// Here the link stands for a folder on the entry's way. It is not replaced, as in the case of a
// file, but stops the extraction, because b.xml would otherwise land in the folder outside.
void TestExtract::linkFolderInTargetRefused()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(m_target));
    QVERIFY(QFile::link(outside, m_target + "/docs"));
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("docs/b.xml"), packet(1));
    QVERIFY(zip.save(m_zip));

    QVERIFY_THROWS_EXCEPTION(ArchiveError, ZipFile::ExtractZipFile(m_zip, m_target));
    QCOMPARE(tree(outside), QStringList());
}

void TestExtract::symlinkEntryWrittenAsPlainFile()
{
    // A link entry followed by an entry that would write through it: the link becomes a plain
    // file, so the second entry finds a file in its way instead of a way out; the failure then
    // takes the plain file back.
    ZipArchiveBuilder zip;
    zip.addSymlink(QStringLiteral("ln"), m_dir->path())
        .addStored(QStringLiteral("ln/escaped.xml"), "hostile");
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("writing through the link entry was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), QStringLiteral("ln/escaped.xml"));
        // The reason names the step that blocks the way, not the whole entry.
        QCOMPARE(error.Reason(), QStringLiteral("\"ln\" is a link or a file, not a folder"));
    }
    QCOMPARE(tree(m_target), QStringList());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("escaped.xml"))));
}

// The method is judged when its entry's turn comes: a.xml and docs/b.xml are extracted first, then
// docs/c.xml fails and they are removed again together with the folder docs.
void TestExtract::unsupportedMethodFailsAtThatEntry()
{
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), packet(1))
        .addLzma(QStringLiteral("docs/b.xml"), packet(2))
        .addWithMethod(QStringLiteral("docs/c.xml"), packet(3), 12)
        .addStored(QStringLiteral("d.xml"), packet(4));
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("method 12 was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("Cannot extract \"docs/c.xml\" from \"%1\": unsupported "
                                "compression method 12")
                     .arg(m_zip));
    }
    QCOMPARE(tree(m_target), QStringList());
}

// Each row changes one thing in an otherwise valid entry "bad.xml". An empty reasonPart accepts
// any reason, since every text contains the empty one.
void TestExtract::damagedEntry_data()
{
    QTest::addColumn<ZipArchiveBuilder::Entry>("entry");
    QTest::addColumn<QString>("reasonPart");

    const QByteArray large = largeContent();
    ZipArchiveBuilder::Entry e;
    e.name = "bad.xml";
    e.data = large;

    for (quint16 method : {0, 8, 14}) {
        ZipArchiveBuilder::Entry crc = e;
        crc.method = method;
        crc.damageCrc = true;
        QTest::addRow("CRC mismatch, method %d", method) << crc << "CRC-32";
    }

    ZipArchiveBuilder::Entry garbage = e;
    garbage.method = 14;
    garbage.rawCompressed = ZipArchiveBuilder::lzmaPayload(large, true);
    // The damage starts at byte 40, well behind the LZMA header, so the header is read without
    // complaint and the decoder is what has to notice.
    for (qsizetype i = 40; i < 80; ++i)
        garbage.rawCompressed[i] = char(0xFF ^ garbage.rawCompressed.at(i));
    QTest::newRow("bad LZMA stream") << garbage << "damaged";

    ZipArchiveBuilder::Entry cut = e;
    cut.method = 14;
    cut.rawCompressed = ZipArchiveBuilder::lzmaPayload(large, false);
    cut.rawCompressed.chop(cut.rawCompressed.size() / 2);
    QTest::newRow("LZMA stream cut short") << cut << "LZMA data ends too early";

    ZipArchiveBuilder::Entry header = e;
    header.method = 14;
    // Two bytes end the data before the size of the properties, which takes bytes 2 and 3.
    header.rawCompressed = "\x09\x14";
    QTest::newRow("LZMA header cut short") << header << "LZMA data ends too early";

    ZipArchiveBuilder::Entry props = e;
    props.method = 14;
    props.rawCompressed = ZipArchiveBuilder::lzmaPayload(large, true);
    // Byte 4 packs three settings as (pb * 5 + lp) * 9 + lc. Their largest values give (4 * 5 + 4)
    // * 9 + 8 = 224, so 225 is the first value that cannot be valid.
    props.rawCompressed[4] = char(225); // lc/lp/pb out of range
    QTest::newRow("LZMA properties out of range") << props << "LZMA properties";

    ZipArchiveBuilder::Entry badDeflate = e;
    badDeflate.method = 8;
    badDeflate.rawCompressed = QByteArray(1000, '\xFF');
    QTest::newRow("bad deflate stream") << badDeflate << "damaged";

    for (quint16 method : {0, 8, 14}) {
        ZipArchiveBuilder::Entry bomb = e;
        bomb.method = method;
        // The data is nearly 3 MB, so the output passes the declared 1000 bytes early on.
        bomb.declaredSize = 1000;
        // LZMA stops decoding at the declared size and finds no end there.
        QTest::addRow("more data than declared, method %d", method)
            << bomb << (method == 14 ? "LZMA data is damaged" : "more data than it declares");
    }
    for (quint16 method : {8, 14}) {
        ZipArchiveBuilder::Entry shortOne = e;
        shortOne.method = method;
        shortOne.lzmaEndMarker = true;
        // The stream ends properly ten bytes before the declared size. For LZMA the end marker is
        // what ends it there.
        shortOne.declaredSize = large.size() + 10;
        QTest::addRow("less data than declared, method %d", method) << shortOne << "";
    }
}

void TestExtract::damagedEntry()
{
    QFETCH(ZipArchiveBuilder::Entry, entry);
    QFETCH(QString, reasonPart);

    ZipArchiveBuilder zip;
    // The good entry comes first so that there is something to take back when the second one
    // fails.
    zip.addDeflated(QStringLiteral("good.xml"), packet(1)).add(entry);
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("the damaged entry was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), QStringLiteral("bad.xml"));
        QVERIFY2(error.Reason().contains(reasonPart), qPrintable(error.Message()));
    }
    // A damaged entry leaves no file behind, nor does the one before it.
    QCOMPARE(tree(m_target), QStringList());
}

void TestExtract::oversizedEntryRefused()
{
    ZipArchiveBuilder::Entry entry;
    entry.name = "big.xml";
    entry.data = "tiny";
    entry.method = 8;
    // Only the declared size is 3 GiB; the data is four bytes. The refusal therefore has to come
    // from the declared size.
    entry.declaredSize = qint64(3) << 30;
    ZipArchiveBuilder zip;
    zip.add(entry);
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("a 3 GiB entry was accepted");
    } catch (const ArchiveError &error) {
        QVERIFY2(error.Reason().contains("more than the limit"), qPrintable(error.Message()));
    }
    QCOMPARE(tree(m_target), QStringList());
}

void TestExtract::hugeLzmaDictionaryIsCut()
{
    // A header asking for a 4 GiB dictionary must not make the decoder allocate it.
    ZipArchiveBuilder::Entry entry;
    entry.name = "a.xml";
    entry.data = packet(1);
    entry.method = 14;
    entry.rawCompressed = ZipArchiveBuilder::lzmaPayload(entry.data, true);
    // Bytes 5 to 8 hold the dictionary size, low byte first; all of them 0xFF ask for one byte
    // less than 4 GiB. The entry itself is tiny and must still extract.
    for (int i = 5; i < 9; ++i)
        entry.rawCompressed[i] = '\xFF';
    ZipArchiveBuilder zip;
    zip.add(entry);
    QVERIFY(zip.save(m_zip));

    ZipFile::ExtractZipFile(m_zip, m_target);

    QCOMPARE(readFile(m_target + "/a.xml"), packet(1));
}

void TestExtract::badArchive_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>": no file at all
    QTest::addColumn<QString>("reason");

    ZipArchiveBuilder zip;
    zip.addDeflated(QStringLiteral("a.xml"), packet(1))
        .addStored(QStringLiteral("b.xml"), packet(2));
    const QByteArray whole = zip.toBytes();

    QTest::newRow("missing") << QByteArray("<none>") << "the file does not exist";
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("text") << QByteArray("this is no archive\r\n")
                          << "the file is not a ZIP archive";
    // Cutting 30 bytes removes the whole end record, which is 22 bytes long without a comment, and
    // the last 8 bytes of the directory before it.
    QTest::newRow("truncated") << whole.left(whole.size() - 30) << "the file is not a ZIP archive";
    // The end record alone still points to a directory that is no longer there. The empty reason
    // leaves the wording open and checks just that the error names the archive.
    QTest::newRow("end record only") << whole.right(22) << "";
}

void TestExtract::badArchive()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    // For the "missing" row nothing is written, so the path leads to no file.
    if (content != "<none>")
        writeFile(m_zip, content);

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("the archive was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Archive(), m_zip);
        QVERIFY2(error.Message().contains(m_zip), qPrintable(error.Message()));
        if (!reason.isEmpty())
            QCOMPARE(error.Message(),
                     QStringLiteral("Cannot open archive \"%1\": %2").arg(m_zip, reason));
    }
    QCOMPARE(tree(m_target), QStringList());
}

void TestExtract::mutatedArchivesFailCleanly()
{
    // Seeded byte damage anywhere in a small archive of every method: each copy either extracts or
    // raises ArchiveError, and nothing lands beside the target folder. The sanitizer build turns
    // any overrun in the readers into a failure here.
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), packet(1))
        .addDeflated(QStringLiteral("docs/b.xml"), packet(2).repeated(20))
        .addLzma(QStringLiteral("docs/c.xml"), packet(3).repeated(20), true)
        .addLzma(QStringLiteral("d.xml"), packet(4).repeated(20), false)
        .addFolder(QStringLiteral("empty"));
    const QByteArray original = zip.toBytes();
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    QRandomGenerator random(20240517);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = original;
        // One to four bytes are overwritten. A new value may equal the old one, and a hit may
        // change nothing that matters, which is why a round is allowed to succeed.
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        writeFile(m_zip, damaged);
        try {
            // Any exception of another type is not caught here and so fails the test.
            ZipFile::ExtractZipFile(m_zip, m_target);
        } catch (const ArchiveError &) {
            ++failures;
        }
        // Lists the parent folder, hidden items included. Damaged names may create odd files
        // inside the target, but none beside it.
        QStringList beside =
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.removeAll(QStringLiteral("Temp"));
        QCOMPARE(beside, QStringList({"in.zip"}));
        // Clears the target so that files of one round cannot stand in the way of the next.
        QVERIFY(QDir(m_target).removeRecursively());
    }
    // Without a single failure the damage would not have reached the checks, and the test would
    // prove nothing.
    QVERIFY(failures > 0);
}

void TestExtract::failureRemovesOnlyWhatTheExtractionWrote()
{
    // The folder already holds a file and a folder of its own; the archive writes beside and into
    // them, then fails at its last entry.
    QVERIFY(QDir().mkpath(m_target + "/docs"));
    writeFile(m_target + "/keep.txt", "kept");
    writeFile(m_target + "/docs/old.xml", "old");
    ZipArchiveBuilder zip;
    zip.addStored(QStringLiteral("a.xml"), packet(1))
        .addDeflated(QStringLiteral("docs/b.xml"), packet(2))
        .addLzma(QStringLiteral("new/deeper/c.xml"), packet(3))
        .addWithMethod(QStringLiteral("d.xml"), packet(4), 12);
    QVERIFY(zip.save(m_zip));

    // When d.xml fails, a.xml, docs/b.xml and new/deeper/c.xml are already written. The folders
    // new and new/deeper go as well, since the extraction made them; docs was there before and
    // stays with its old file.
    QVERIFY_THROWS_EXCEPTION(ArchiveError, ZipFile::ExtractZipFile(m_zip, m_target));

    QCOMPARE(tree(m_target), QStringList({"docs/", "docs/old.xml", "keep.txt"}));
    QCOMPARE(readFile(m_target + "/keep.txt"), QByteArray("kept"));
}

void TestExtract::overlappingEntriesRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("other");

    // Two directory records for one local header and its data.
    ZipArchiveBuilder twice;
    twice.addStored(QStringLiteral("a.xml"), packet(1))
        .addStored(QStringLiteral("a.xml"), packet(1));
    QByteArray shared = twice.toBytes();
    // Offset 42 of a directory record holds the position of its local header. Setting it to 0
    // points the second record at the first entry, which starts the file.
    putU32(shared, recordsOf(shared, "PK\1\2").at(1) + 42, 0);
    QTest::newRow("one stream named twice") << shared << "a.xml"
                                            << "a.xml";

    // A whole, valid entry hidden inside the stored data of another.
    ZipArchiveBuilder inner;
    inner.addStored(QStringLiteral("inner.xml"), packet(2));
    const QByteArray innerBytes = inner.toBytes();
    // Keeps the local header and data but cuts off the inner directory. Its signature would
    // otherwise sit in the outer data and shift the count of records in the search below.
    const QByteArray innerLocal = innerBytes.left(recordsOf(innerBytes, "PK\1\2").at(0));
    ZipArchiveBuilder nested;
    nested.addStored(QStringLiteral("outer.xml"), innerLocal)
        .addStored(QStringLiteral("inner.xml"), packet(2));
    QByteArray hidden = nested.toBytes();
    // The outer local header is 30 bytes plus the 9 of "outer.xml", so its data, and with it the
    // hidden inner header, starts at 39. Name and content there match the directory record, so
    // only the overlap gives the entry away.
    putU32(hidden, recordsOf(hidden, "PK\1\2").at(1) + 42, quint32(30 + 9));
    QTest::newRow("entry inside another's data") << hidden << "inner.xml"
                                                 << "outer.xml";
}

// A few bytes must not unpack many times over: an entry whose data lies in another's is refused
// before anything is written.
void TestExtract::overlappingEntriesRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, entry);
    QFETCH(QString, other);
    writeFile(m_zip, archive);

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("overlapping entries were accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), entry);
        QCOMPARE(error.Reason(),
                 QStringLiteral("the entry's data overlaps that of \"%1\"").arg(other));
    }
    // Even the target folder is absent: the overlap is found before anything is created.
    QCOMPARE(tree(m_dir->path()), QStringList({"in.zip"}));
}

// The directory stays intact, so the damage shows only when the local header is compared with it.
// Offset 3 is the last byte of the signature, 8 the low byte of the method, 30 the first byte of
// the name: "b.xml" becomes "x.xml".
void TestExtract::damagedLocalHeader_data()
{
    QTest::addColumn<int>("offset"); // in the second local header
    QTest::addColumn<int>("value");  // the byte put there
    QTest::addColumn<QString>("detail");
    QTest::newRow("signature") << 3 << 0x05 << "no header signature";
    QTest::newRow("compression method") << 8 << 0 << "compression method differs";
    QTest::newRow("name") << 30 << int('x') << "name differs";
}

void TestExtract::damagedLocalHeader()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, detail);
    ZipArchiveBuilder zip;
    // The damaged entry is the middle one, so the error has to name b.xml and not the first or
    // last entry.
    zip.addDeflated(QStringLiteral("a.xml"), packet(1))
        .addDeflated(QStringLiteral("b.xml"), packet(2))
        .addDeflated(QStringLiteral("c.xml"), packet(3));
    QByteArray bytes = zip.toBytes();
    bytes[recordsOf(bytes, "PK\3\4").at(1) + offset] = char(value);
    writeFile(m_zip, bytes);

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("the damaged local header was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), QStringLiteral("b.xml"));
        QVERIFY2(error.Reason().startsWith("the entry's local header is damaged"),
                 qPrintable(error.Message()));
        QVERIFY2(error.Reason().contains(detail), qPrintable(error.Message()));
    }
    // The local headers are checked before the target folder is created, so a.xml is not written
    // either.
    QCOMPARE(tree(m_dir->path()), QStringList({"in.zip"}));
}

void TestExtract::archiveOverTheTotalLimitRefused()
{
    // Each entry within the limit of one entry; together they are not.
    ZipArchiveBuilder zip;
    for (const char *name : {"a.xml", "b.xml"}) {
        ZipArchiveBuilder::Entry entry;
        entry.name = name;
        entry.data = "tiny";
        entry.method = 8;
        // Two entries of 1.5 GiB make 3 GiB, over the total limit of 2 GiB, 2147483648 bytes.
        // Neither exceeds it alone.
        entry.declaredSize = qint64(3) << 29; // 1.5 GiB
        zip.add(entry);
    }
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("3 GiB in all were accepted");
    } catch (const ArchiveError &error) {
        // The sum is at fault and no single entry, so the error names none.
        QCOMPARE(error.Entry(), QString());
        QCOMPARE(error.Reason(),
                 QStringLiteral("its entries together unpack to more than the limit of %1 bytes")
                     .arg(quint64(2) << 30));
    }
    QCOMPARE(tree(m_dir->path()), QStringList({"in.zip"}));
}

void TestExtract::controlCharacterInUtf8NameNamed()
{
    ZipArchiveBuilder zip;
    zip.addUtf8(QStringLiteral("a.xml"), packet(1))
        .addUtf8(QStringLiteral("b\u0001c.xml"), packet(2));
    QVERIFY(zip.save(m_zip));

    try {
        ZipFile::ExtractZipFile(m_zip, m_target);
        QFAIL("the name was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.Entry(), QStringLiteral("b\u0001c.xml"));
        QCOMPARE(error.Reason(), QStringLiteral("the entry name holds the control character 0x01, "
                                                "which ZIP names may not hold"));
    }
}

// A core application without a GUI is enough. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExtract)
#include "tst_extract.moc"
