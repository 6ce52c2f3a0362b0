/*
 * Exercises reading and writing single options, XML saving, the free-number search and the Common
 * folder write check against real files on disk. Before a test runs, init() creates a new
 * temporary folder with a hand-written options file, and cleanup() removes both and resets the
 * executable path. A typical test makes one call and then compares raw bytes, decoded rows or the
 * folder listing with what was there before. The fault tests put a file size limit or a folder
 * permission change around the calls under test and lift it again before they read anything back.
 */
#include "FileFaults.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/ApplicationPaths.h"
#include "support/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <unistd.h>

using plat::Variant;

// Lets a Variant be a column type in a data table, as writeConvertsValuesToText_data() needs. The
// macro has to stand at global scope, so it cannot move into the anonymous namespace below.
Q_DECLARE_METATYPE(plat::Variant)

namespace {

// One row for optionsPacket(). The content holds the stored bytes as they are, so text beyond
// ASCII has to go through plat::toAnsi() first, as standardRows() does for its "Größe" row.
struct OptionRow
{
    int seq;
    QString type;
    QString description;
    QByteArray content;
};

QString escaped(const QString &text)
{
    QString out = text;
    // The ampersand has to go first. Done last, it would hit the entities just inserted and turn
    // "<" into "&amp;lt;" instead of "&lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

// An options file as a one-line data packet, written by hand so the tests do not rely on the
// writer they check.
QByteArray optionsPacket(const QList<OptionRow> &rows)
{
    // The packet holds no line break. Code that saves the file again indents it, so even a save
    // that changes no row shows up as changed bytes.
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET "
        "Version=\"2.0\">"
        "<METADATA><FIELDS><FIELD attrname=\"SEQ\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"TYPE\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"DESCRIPTION\" fieldtype=\"string\" WIDTH=\"200\"/>"
        "<FIELD attrname=\"CONTENT\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS><PARAMS/>"
        "</METADATA><ROWDATA>");
    for (const OptionRow &row : rows) {
        // The four texts go into one arg() call, which fills the places in a single pass, so a
        // "%1" inside a description is not taken for a place mark. CONTENT is written as Base64
        // although its field type reads bin.hex; the byte "T" becomes "VA==".
        xml += QStringLiteral("<ROW SEQ=\"%1\" TYPE=\"%2\" DESCRIPTION=\"%3\" CONTENT=\"%4\"/>")
                   .arg(QString::number(row.seq), escaped(row.type), escaped(row.description),
                        QString::fromLatin1(row.content.toBase64()));
    }
    xml += QStringLiteral("</ROWDATA></DATAPACKET>");
    return xml.toUtf8();
}

// Replaces the whole file. A file that cannot be opened or a short write aborts the test program,
// since the checks that follow would compare against a wrong starting state.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A file that cannot be opened yields a marker text, which keeps it apart from an empty file.
// writeTest() relies on this: with no options file, the readings before and after are both
// "<missing>" and compare equal. Line ends are not translated.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The rows of an options file as "SEQ|TYPE|DESCRIPTION|CONTENT", CONTENT decoded from ANSI.
QStringList rowsOf(const QString &path)
{
    plat::ClientDataSet ds;
    ds.LoadFromFile(path);
    QStringList rows;
    // Rows come out in dataset order, so an appended row is the last entry whatever its SEQ.
    // Several tests look at constLast() for that reason.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(ds.FieldByName(QStringLiteral("SEQ"))->AsString(),
                         ds.FieldByName(QStringLiteral("TYPE"))->AsString(),
                         ds.FieldByName(QStringLiteral("DESCRIPTION"))->AsString(),
                         plat::fromAnsi(ds.FieldByName(QStringLiteral("CONTENT"))->AsBytes()));
    }
    return rows;
}

// The rows are chosen for their edge cases, and their order matters. SEQ 3 is left out, so a new
// key gets 3; SEQ 5 and 6 have keys that differ only in case; others have a quote, letters beyond
// a-z or no content. writeExistingKeyChangesOnlyContent_data() addresses rows by their position
// here, and other tests count on seven rows.
QList<OptionRow> standardRows()
{
    return {
        {1, QStringLiteral("String"), QStringLiteral("UseMainInfo"), QByteArray("T")},
        {2, QStringLiteral("Memo"), QStringLiteral("TaxList"), QByteArray("<xml/>")},
        {4, QStringLiteral("String"), QStringLiteral("It's"), QByteArray("quoted key")},
        {5, QStringLiteral("String"), QStringLiteral("MixedKey"), QByteArray("first")},
        {6, QStringLiteral("Blob"), QStringLiteral("MIXEDKEY"), QByteArray("second")},
        {7, QStringLiteral("String"), QStringLiteral("Größe"), plat::toAnsi(u"café €")},
        {8, QStringLiteral("String"), QStringLiteral("Empty"), QByteArray()},
    };
}

// The message of the exception the call raises; the empty text when it raises none.
template <typename Call> QString failureMessage(Call call)
{
    // Exceptions of other types are not caught and end the test. An exception with an empty
    // message would look the same as no exception.
    try {
        call();
    } catch (const plat::Exception &error) {
        return error.Message();
    }
    return QString();
}

QStringList folderEntries(const QString &path)
{
    // Hidden entries are included so that a leftover temporary file with a leading dot is noticed.
    // Sorting by name makes two listings comparable, and a folder that does not exist gives an
    // empty list.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per table row, with init() and cleanup() around each run. No
// state therefore passes from one table row to the next through the files.
class TestOptionsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readOption_data();
    void readOption();
    void readNeverRewritesTheFile_data();
    void readNeverRewritesTheFile();
    void writeExistingKeyChangesOnlyContent_data();
    void writeExistingKeyChangesOnlyContent();
    void writeNewKeyTakesSmallestFreeSeq_data();
    void writeNewKeyTakesSmallestFreeSeq();
    void writeConvertsValuesToText_data();
    void writeConvertsValuesToText();
    void writtenFileIsIndentedWithoutChangeLog();
    void missingOrBrokenFileFails_data();
    void missingOrBrokenFileFails();

    void indentedFileReadsBackTheSame();
    void blankFileNameSavesBesideTheExecutable_data();
    void blankFileNameSavesBesideTheExecutable();
    void formattedXmlKeepsDeclaration_data();
    void formattedXmlKeepsDeclaration();

    void fieldValuesText();
    void fieldValuesTextFailsOnNull();
    void nextFreeNumber_data();
    void nextFreeNumber();
    void nextFreeNumberWhenAllAreTaken();

    void writeTest_data();
    void writeTest();
    void writeTestDoesNotDependOnCurrentFolder();

    void interruptedSaveLeavesOldFile();
    void fullDiskDuringOptionSaveLeavesOldFile_data();
    void fullDiskDuringOptionSaveLeavesOldFile();
    void saveInPlaceWhereNoTemporaryFileCanBeMade();
    void writeTestOnFullDiskLeavesTheFile();

    void shippedOptionsFileIsAsTheProgramWritesIt();
    void buildPlacesProgramFolders();

private:
    // Owned by this class: created in init() and deleted in cleanup(). Deleting it also removes
    // the folder on disk with its contents.
    QTemporaryDir *m_dir = nullptr;
    // Full path of the options file inside m_dir, rewritten with standardRows() before each run.
    QString m_options;
};

void TestOptionsFile::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_options = m_dir->filePath(QStringLiteral("ProjectOptions"));
    writeBytes(m_options, optionsPacket(standardRows()));
}

void TestOptionsFile::cleanup()
{
    // Also runs after a failed check, so a path set by one test does not reach the next.
    // buildPlacesProgramFolders() needs this, as it expects the real program folder.
    plat::SetApplicationFilePathForTesting(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestOptionsFile::readOption_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact key") << "UseMainInfo"
                               << "T";
    QTest::newRow("lower case") << "usemaininfo"
                                << "T";
    QTest::newRow("upper case") << "USEMAININFO"
                                << "T";
    QTest::newRow("key nobody has") << "NoSuchKey"
                                    << "";
    QTest::newRow("key with a single quote") << "it's"
                                             << "quoted key";
    // "mixedkey" matches both SEQ 5 and SEQ 6 once case is ignored; the earlier row wins, so the
    // result is "first" and not "second".
    QTest::newRow("first of two keys equal but for case") << "mixedkey"
                                                          << "first";
    // Only a-z are matched without regard to case. The stored key is "Größe": in "GRößE" just G, R
    // and E differ, so it is found, while the "Ö" of "GRÖßE" does not match "ö".
    QTest::newRow("letters beyond a-z keep their case, found") << "GRößE"
                                                               << "café €";
    QTest::newRow("letters beyond a-z keep their case, not found") << "GRÖßE"
                                                                   << "";
    QTest::newRow("blank after the key is part of it") << "UseMainInfo "
                                                       << "";
    QTest::newRow("row without content") << "Empty"
                                         << "";
}

void TestOptionsFile::readOption()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Starts with a text in it, so the test notices if a key that is not found leaves the argument
    // untouched. The expected result in that case is an empty value of type String.
    Variant value(QStringLiteral("left over"));
    ReadOptionValue(m_options, key, value);
    QCOMPARE(value.type(), plat::VarType::String);
    QCOMPARE(value.toText(), expected);
}

void TestOptionsFile::readNeverRewritesTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("found") << "UseMainInfo";
    QTest::newRow("not found") << "NoSuchKey";
}

void TestOptionsFile::readNeverRewritesTheFile()
{
    QFETCH(QString, key);
    const QByteArray before = readBytes(m_options);
    const QDateTime modified = QFileInfo(m_options).lastModified();
    const QStringList entries = folderEntries(m_dir->path());
    // Gives the clock time to move on, so that a rewrite with identical bytes would still show in
    // the modification time.
    QTest::qSleep(20);
    Variant value;
    ReadOptionValue(m_options, key, value);
    QCOMPARE(readBytes(m_options), before);
    QCOMPARE(QFileInfo(m_options).lastModified(), modified);
    QCOMPARE(folderEntries(m_dir->path()), entries);
}

void TestOptionsFile::writeExistingKeyChangesOnlyContent_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    // A position in standardRows() counted from 0, not a SEQ: 2 means the row "It's", whose SEQ is
    // 4.
    QTest::addColumn<int>("changedRow");
    QTest::newRow("all capitals") << "USEMAININFO"
                                  << "String" << 0;
    // The type argument is for new rows. Here "Integer" is passed, yet the row has to keep its
    // "String".
    QTest::newRow("other type text keeps the row's type") << "usemaininfo"
                                                          << "Integer" << 0;
    QTest::newRow("key with a single quote") << "IT'S"
                                             << "String" << 2;
    QTest::newRow("first of two keys equal but for case") << "MixedKEY"
                                                          << "Memo" << 3;
}

void TestOptionsFile::writeExistingKeyChangesOnlyContent()
{
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(int, changedRow);
    QStringList expected = rowsOf(m_options);
    const QString old = expected[changedRow];
    // Swaps the text after the last bar, so "1|String|UseMainInfo|T" becomes
    // "1|String|UseMainInfo|new value". This works as long as no content in standardRows()
    // contains a bar.
    expected[changedRow] = old.left(old.lastIndexOf(u'|') + 1) + QStringLiteral("new value");

    WriteOptionValue(m_options, key, Variant(QStringLiteral("new value")), type);
    // Compares the whole list, so a change to SEQ, TYPE or the spelling of the key fails too, as
    // does any change to another row.
    QCOMPARE(rowsOf(m_options), expected);
    Variant value;
    ReadOptionValue(m_options, key, value);
    QCOMPARE(value.toText(), QStringLiteral("new value"));
}

void TestOptionsFile::writeNewKeyTakesSmallestFreeSeq_data()
{
    QTest::addColumn<QList<int>>("seqs");
    QTest::addColumn<int>("expectedSeq");
    QTest::newRow("gap at 3") << QList<int>{1, 2, 4} << 3;
    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("gap at 1") << QList<int>{2, 3} << 1;
    QTest::newRow("no gap") << QList<int>{1, 2, 3} << 4;
    // 1, 2, 3 and 5 are taken, so 4 is the smallest free number. The rows are out of order, so the
    // answer must not depend on a sorted file.
    QTest::newRow("unordered") << QList<int>{3, 1, 5, 2} << 4;
}

void TestOptionsFile::writeNewKeyTakesSmallestFreeSeq()
{
    QFETCH(QList<int>, seqs);
    QFETCH(int, expectedSeq);
    QList<OptionRow> rows;
    // The keys are "Key1", "Key2" and so on. None of them equals "TaxList", so the write below has
    // to add a row.
    for (int seq : seqs)
        rows.append({seq, QStringLiteral("String"), QStringLiteral("Key%1").arg(seq), "v"});
    writeBytes(m_options, optionsPacket(rows));
    QStringList expected = rowsOf(m_options);
    // The new row is expected at the end of the file even when its number fills a gap: with 1, 2
    // and 4 present, SEQ 3 comes after 4.
    expected << QStringLiteral("%1|Memo|TaxList|<DATAPACKET/>").arg(expectedSeq);

    WriteOptionValue(m_options, QStringLiteral("TaxList"), Variant(QStringLiteral("<DATAPACKET/>")),
                     QStringLiteral("Memo"));
    QCOMPARE(rowsOf(m_options), expected);
}

void TestOptionsFile::writeConvertsValuesToText_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("stored");
    // Null and empty values are both stored as empty content, without raising an error.
    QTest::newRow("null") << Variant::null() << "";
    QTest::newRow("empty") << Variant() << "";
    QTest::newRow("integer") << Variant(std::int32_t(42)) << "42";
    QTest::newRow("ANSI text") << Variant(QStringLiteral("Preis in €, café")) << "Preis in €, café";
    // CONTENT is kept in the ANSI code page. A character that has no place there is stored as a
    // question mark, so the original cannot be read back.
    QTest::newRow("beyond the code page") << Variant(QStringLiteral("Ω")) << "?";
}

void TestOptionsFile::writeConvertsValuesToText()
{
    QFETCH(Variant, value);
    QFETCH(QString, stored);
    // Both a new row and an existing one.
    WriteOptionValue(m_options, QStringLiteral("NewKey"), value, QStringLiteral("String"));
    WriteOptionValue(m_options, QStringLiteral("UseMainInfo"), value, QStringLiteral("String"));
    Variant read;
    ReadOptionValue(m_options, QStringLiteral("newkey"), read);
    QCOMPARE(read.toText(), stored);
    ReadOptionValue(m_options, QStringLiteral("UseMainInfo"), read);
    QCOMPARE(read.toText(), stored);
    // The new row got SEQ 3, the gap in standardRows(). It is still the last row after the second
    // write, which therefore changed a row and added none.
    QCOMPARE(rowsOf(m_options).constLast(), QStringLiteral("3|String|NewKey|") + stored);
}

void TestOptionsFile::writtenFileIsIndentedWithoutChangeLog()
{
    // The first write changes an existing row and the second adds one, two kinds of edit that a
    // data packet would record if they were saved unmerged.
    WriteOptionValue(m_options, QStringLiteral("UseMainInfo"), Variant(QStringLiteral("F")),
                     QStringLiteral("String"));
    WriteOptionValue(m_options, QStringLiteral("Another"), Variant(QStringLiteral("x")),
                     QStringLiteral("String"));
    const QString text = QString::fromUtf8(readBytes(m_options));
    QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"")));
    QVERIFY(!text.contains(QLatin1String("RowState")));
    QVERIFY(!text.contains(QLatin1String("CHANGE_LOG")));

    // One element per line, two blanks per level.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // Seven standard rows and the new "Another" make eight. The blank after "<ROW" keeps the
    // ROWDATA line out of the count.
    QCOMPARE(lines.filter(QStringLiteral("<ROW ")).size(), 8);
    for (const QString &line : lines) {
        const QString body = line.trimmed();
        // One "<" means one tag on the line, since a "<" inside an attribute value is written as
        // an entity.
        QVERIFY2(body.count(u'<') == 1 || body.startsWith(QLatin1String("<ROWDATA")) ||
                     body.startsWith(QLatin1String("<?xml")),
                 qPrintable(line));
        // ROW lies two levels deep, inside DATAPACKET and ROWDATA, hence four blanks. FIELD lies
        // three deep, inside DATAPACKET, METADATA and FIELDS, hence six. Since "<" must follow
        // directly, deeper indentation fails as well.
        if (body.startsWith(QLatin1String("<ROW ")))
            QVERIFY2(line.startsWith(QLatin1String("    <ROW ")), qPrintable(line));
        if (body.startsWith(QLatin1String("<FIELD ")))
            QVERIFY2(line.startsWith(QLatin1String("      <FIELD ")), qPrintable(line));
    }
    QCOMPARE(rowsOf(m_options).size(), 8);
}

void TestOptionsFile::missingOrBrokenFileFails_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a data packet") << QByteArray("this is no packet at all, just text.");
}

void TestOptionsFile::missingOrBrokenFileFails()
{
    QFETCH(QByteArray, contents);
    // A name of its own, so that the valid file made by init() plays no part here.
    const QString path = m_dir->filePath(QStringLiteral("Other"));
    if (!contents.isEmpty())
        writeBytes(path, contents);
    Variant value;
    const QString readFailure =
        failureMessage([&] { ReadOptionValue(path, QStringLiteral("UseMainInfo"), value); });
    const QString writeFailure = failureMessage([&] {
        WriteOptionValue(path, QStringLiteral("UseMainInfo"), Variant(QStringLiteral("T")),
                         QStringLiteral("String"));
    });
    // Either way the user learns which file is at fault.
    const QString expected =
        contents.isEmpty()
            ? QStringLiteral("Cannot open file \"%1\". ").arg(path)
            : QStringLiteral("Cannot read file \"%1\". Mismatch in datapacket.").arg(path);
    // Only the start of the message is compared; the text after it is left open.
    QVERIFY2(readFailure.startsWith(expected), qPrintable(readFailure));
    QVERIFY2(writeFailure.startsWith(expected), qPrintable(writeFailure));
    // A failed write must not create the missing file, nor replace the contents it could not read.
    if (contents.isEmpty())
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(readBytes(path), contents);
}

void TestOptionsFile::indentedFileReadsBackTheSame()
{
    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    // Pending changes are merged before saving.
    ds.First();
    ds.Edit();
    // These bytes would need escaping as plain XML text, and the line break and tab could be lost
    // in an attribute. They have to come back unchanged.
    ds.FieldByName(QStringLiteral("CONTENT"))->SetAsBytes("changed & <escaped> \"text\"\r\n\t'");
    ds.Post();
    ds.Last();
    ds.Delete();
    const QString saved = m_dir->filePath(QStringLiteral("saved.xml"));
    SaveDataSetAsXML(ds, saved);
    // The merge happens in the dataset passed in, not in a copy, so the caller's change log is
    // empty after saving.
    QCOMPARE(ds.ChangeCount(), 0);

    plat::ClientDataSet back;
    back.LoadFromFile(saved);
    // Equal packets show that the line breaks and blanks added for layout do not enter the data
    // when the file is loaded.
    QCOMPARE(back.XMLData(), ds.XMLData());
    QCOMPARE(back.RecordCount(), standardRows().size() - 1);
    // The file loaded at the start has no line break, so more than ten show that the saved one was
    // laid out anew.
    QVERIFY(readBytes(saved).count('\n') > 10);
}

void TestOptionsFile::blankFileNameSavesBesideTheExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("extension removed") << "Import.exe"
                                       << ""
                                       << "Import";
    QTest::newRow("blanks only") << "Import.exe"
                                 << "  \t "
                                 << "Import";
    QTest::newRow("only the last extension") << "quarn.tool.bin"
                                             << ""
                                             << "quarn.tool";
    // With no extension to remove, the derived name would be the program's own path and saving
    // would overwrite the executable. ".xml" is added instead.
    QTest::newRow("no extension: never the program itself") << "VantoraQuarnImpV5"
                                                            << ""
                                                            << "VantoraQuarnImpV5.xml";
}

void TestOptionsFile::blankFileNameSavesBesideTheExecutable()
{
    QFETCH(QString, executable);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    const QString exePath = m_dir->filePath(executable);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "E"
    // of "ELF" is one.
    writeBytes(exePath, QByteArray("\x7f"
                                   "ELF program"));
    plat::SetApplicationFilePathForTesting(exePath);

    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    SaveDataSetAsXML(ds, fileName);
    QCOMPARE(readBytes(exePath), QByteArray("\x7f"
                                            "ELF program"));
    QVERIFY(QFile::exists(m_dir->filePath(expected)));
    QCOMPARE(rowsOf(m_dir->filePath(expected)), rowsOf(m_options));
}

void TestOptionsFile::formattedXmlKeepsDeclaration_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    // The encoding is added although the input names none, and standalone="yes" is carried over.
    // The next case shows that standalone is not added when it was absent.
    QTest::newRow("standalone kept")
        << "<?xml version=\"1.0\" standalone=\"yes\"?><a><b x=\"1\"/></a>"
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a>\n  <b "
           "x=\"1\"/>\n</a>\n";
    QTest::newRow("no standalone")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b><c/></b></a>"
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b>\n    <c/>\n  </b>\n</a>\n";
    QTest::newRow("no declaration still says UTF-8")
        << "<a y=\"é\"/>"
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a y=\"é\"/>\n";
    // The old blanks and CR LF line ends are dropped before the new layout is applied. Attributes
    // stay in their given order, with z before a, and are not sorted.
    QTest::newRow("layout replaced, attribute order kept")
        << "<a>\r\n   <b z=\"1\" a=\"2\"/>\r\n</a>\r\n"
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b z=\"1\" a=\"2\"/>\n</a>\n";
}

void TestOptionsFile::formattedXmlKeepsDeclaration()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(QStringLiteral("formatted.xml"));
    SaveFormattedXML(xml, path);
    QCOMPARE(QString::fromUtf8(readBytes(path)), expected);
}

void TestOptionsFile::fieldValuesText()
{
    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    // The field is found by "seq" although it is named "SEQ". Each value is followed by CR LF,
    // including the last, so the text ends with a line break.
    QCOMPARE(GetFieldValuesText(ds, QStringLiteral("seq")),
             QStringLiteral("1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
    // The call walks the dataset itself and leaves it at the end. A caller that needs its current
    // row has to find it again.
    QVERIFY(ds.Eof());
    QCOMPARE(GetFieldValuesText(ds, QStringLiteral("Type")).count(QLatin1String("\r\n")), 7);
}

void TestOptionsFile::fieldValuesTextFailsOnNull()
{
    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    // The new row is posted without a SEQ, which leaves that field null. Both functions below are
    // expected to raise an error rather than skip the row.
    ds.Append();
    ds.FieldByName(QStringLiteral("DESCRIPTION"))->SetValue(Variant(QStringLiteral("NoSeq")));
    ds.Post();
    QVERIFY_THROWS_EXCEPTION(plat::VariantConversionError,
                             GetFieldValuesText(ds, QStringLiteral("SEQ")));
    Variant value;
    QVERIFY_THROWS_EXCEPTION(plat::VariantConversionError,
                             GetNextFreeNumber(ds, QStringLiteral("SEQ"), value));
    // The result argument is still as it was before the call when the search fails.
    QVERIFY(value.isEmpty());
}

void TestOptionsFile::nextFreeNumber_data()
{
    QTest::addColumn<QList<int>>("seqs");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 2 4") << QList<int>{1, 2, 4} << 3;
    QTest::newRow("none") << QList<int>{} << 1;
    // The search covers 1 to 99999. 0, -1 and 100000 lie outside, so they take up nothing and 1 is
    // free.
    QTest::newRow("numbers out of range do not count") << QList<int>{0, -1, 100000} << 1;
    QTest::newRow("9 taken") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 10;
}

void TestOptionsFile::nextFreeNumber()
{
    QFETCH(QList<int>, seqs);
    QFETCH(int, expected);
    QList<OptionRow> rows;
    // The rows share the key "K", because the search looks at SEQ alone.
    for (int seq : seqs)
        rows.append({seq, QStringLiteral("String"), QStringLiteral("K"), "v"});
    writeBytes(m_options, optionsPacket(rows));
    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    Variant value;
    GetNextFreeNumber(ds, QStringLiteral("SEQ"), value);
    QCOMPARE(value.type(), plat::VarType::Int32);
    QCOMPARE(value.toInt64(), qint64(expected));
}

// With 1 to 99999 all in use there is no number to give. No error is raised and the argument keeps
// what it held, so a caller has to recognise this case by an unchanged value.
void TestOptionsFile::nextFreeNumberWhenAllAreTaken()
{
    QList<OptionRow> rows;
    rows.reserve(99999);
    // Counts downwards, so the file is in descending order and 1 comes last.
    for (int seq = 99999; seq >= 1; --seq)
        rows.append({seq, QStringLiteral("String"), QStringLiteral("K"), "v"});
    writeBytes(m_options, optionsPacket(rows));
    plat::ClientDataSet ds;
    ds.LoadFromFile(m_options);
    QCOMPARE(ds.RecordCount(), 99999);
    Variant value(QStringLiteral("as passed"));
    GetNextFreeNumber(ds, QStringLiteral("SEQ"), value);
    QCOMPARE(value.toText(), QStringLiteral("as passed"));
}

void TestOptionsFile::writeTest_data()
{
    // Names the starting state that writeTest() builds. A name that writeTest() does not test for,
    // such as "fresh", gives a Common folder with the standard options file.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("entryAfter"); // value of the test entry afterwards; "-" for none
    QTest::newRow("entry missing is appended") << "fresh" << true << "0";
    QTest::newRow("blank entry becomes 0") << "blank" << true << "0";
    // An entry that is not blank is kept with its blanks, so " 7 " must not turn into "7" or "0".
    QTest::newRow("entry kept untrimmed") << "valued" << true << " 7 ";
    QTest::newRow("chk.tmp already there") << "probeExists" << false << "-";
    QTest::newRow("options file missing") << "noOptions" << false << "-";
    QTest::newRow("options file unreadable") << "brokenOptions" << false << "-";
    QTest::newRow("no Common folder") << "noCommon" << false << "-";
    QTest::newRow("Common folder read-only") << "readOnly" << false << "-";
}

void TestOptionsFile::writeTest()
{
    QFETCH(QString, setup);
    QFETCH(bool, expected);
    QFETCH(QString, entryAfter);
    const QString common = m_dir->filePath(QStringLiteral("Common"));
    const QString options = common + QStringLiteral("/ProjectOptions");
    const QString probe = common + QStringLiteral("/chk.tmp");
    // The Common folder is looked for beside the executable, so the path is pointed into the
    // temporary folder. No program file has to exist there.
    plat::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("VantoraQuarnImpV5")));
    if (setup != QLatin1String("noCommon"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Common")));

    QList<OptionRow> rows = standardRows();
    // The key is stored in lower case here, so the entry is found only if case is ignored. If it
    // were missed, a row would be added and the row count below would be wrong.
    if (setup == QLatin1String("blank"))
        rows.append({9, QStringLiteral("Blob"), FolderWriteCheckKey().toLower(), " \t"});
    if (setup == QLatin1String("valued"))
        rows.append({9, QStringLiteral("Blob"), FolderWriteCheckKey(), " 7 "});
    // Without a Common folder there is nowhere to put the file, and writeBytes() would abort the
    // program.
    if (setup != QLatin1String("noOptions") && setup != QLatin1String("noCommon"))
        writeBytes(options, setup == QLatin1String("brokenOptions") ? QByteArray("<garbage")
                                                                    : optionsPacket(rows));
    if (setup == QLatin1String("probeExists"))
        writeBytes(probe, "someone else's");
    // Declared outside the if block so that it lasts through the call under test, yet exists just
    // for the read-only case. It is ended explicitly right after the call.
    std::optional<PermissionsBind> permissionsBind;
    if (setup == QLatin1String("readOnly")) {
        QVERIFY(QFile::setPermissions(common, QFile::ReadOwner | QFile::ExeOwner));
        permissionsBind.emplace();
    }
    // Taken after the setup is finished, so that any difference later comes from the call under
    // test.
    const QStringList before = folderEntries(common);
    const QByteArray optionsBefore = readBytes(options);

    QCOMPARE(CheckCommonFolderWritable(QStringLiteral("ProjectOptions")), expected);
    permissionsBind.reset();

    // Write permission has to be back before cleanup(), which could not delete the folder's
    // contents otherwise.
    if (setup == QLatin1String("readOnly"))
        QFile::setPermissions(common, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(folderEntries(common), before); // nothing created, nothing left behind
    if (setup == QLatin1String("probeExists"))
        QCOMPARE(readBytes(probe), QByteArray("someone else's"));
    // In these cases the check fails, and it must then leave the options file byte for byte as it
    // was.
    if (entryAfter == QLatin1String("-")) {
        QCOMPARE(readBytes(options), optionsBefore);
        return;
    }
    Variant value;
    ReadOptionValue(options, FolderWriteCheckKey(), value);
    QCOMPARE(value.toText(), entryAfter);
    const QStringList after = rowsOf(options);
    // Only "fresh" gains a row, from seven to eight. "blank" and "valued" already have an entry
    // with SEQ 9, which is updated in place.
    QCOMPARE(after.size(), rows.size() + (setup == QLatin1String("fresh") ? 1 : 0));
    // The added entry takes SEQ 3, the gap in standardRows(), with type Blob and content "0".
    if (setup == QLatin1String("fresh"))
        QCOMPARE(after.constLast(), QStringLiteral("3|Blob|%1|0").arg(FolderWriteCheckKey()));
    QVERIFY(!QFile::exists(probe));
}

void TestOptionsFile::writeTestDoesNotDependOnCurrentFolder()
{
    const QString common = m_dir->filePath(QStringLiteral("Common"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Common")));
    writeBytes(common + QStringLiteral("/ProjectOptions"), optionsPacket(standardRows()));
    plat::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("VantoraQuarnImpV5")));

    // A current folder with its own Common/ holding a stale probe must not matter.
    QTemporaryDir elsewhere;
    QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("Common")));
    writeBytes(elsewhere.filePath(QStringLiteral("Common/chk.tmp")), "stale");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // If the path were taken from the current folder, the stale chk.tmp there would give false, as
    // in the "probeExists" case. The result is kept and checked later, once the old current folder
    // is back.
    const bool writable = CheckCommonFolderWritable(QStringLiteral("ProjectOptions"));
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(writable);
    QVERIFY(!QFile::exists(common + QStringLiteral("/chk.tmp")));
}

void TestOptionsFile::interruptedSaveLeavesOldFile()
{
    const QByteArray before = readBytes(m_options);
    const QStringList entries = folderEntries(m_dir->path());
    // Well-formed for a long stretch, so the save is half-way through when the text breaks off.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><DATAPACKET>");
    for (int i = 0; i < 20000; ++i)
        xml += QStringLiteral("<ROW SEQ=\"%1\"/>").arg(i);
    // The tag breaks off after an attribute name with no value, so the parser meets the error only
    // after 20000 good rows.
    xml += QStringLiteral("<ROW broken");
    QVERIFY_THROWS_EXCEPTION(plat::Exception, SaveFormattedXML(xml, m_options));
    // The old file must survive byte for byte, and the half-written output must not remain in the
    // folder under another name.
    QCOMPARE(readBytes(m_options), before);
    QCOMPARE(folderEntries(m_dir->path()), entries);
    QCOMPARE(rowsOf(m_options).size(), standardRows().size());
}

void TestOptionsFile::fullDiskDuringOptionSaveLeavesOldFile_data()
{
    QTest::addColumn<bool>("inPlace"); // the folder takes no temporary file
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("limit"); // bytes a file may hold; -1: the old file's size less 100
    QTest::newRow("small save, no room at all") << false << "<short/>" << 0;
    // -1 cannot be a size in bytes, so it stands for a limit worked out in the test: 100 bytes
    // less than the old file.
    QTest::newRow("small save, room for part of it") << false << "<short/>" << -1;
    QTest::newRow("large save, room for part of it") << false << QString(200000, u'x') << 16384;
    QTest::newRow("in place, no room at all") << true << "<short/>" << 0;
    QTest::newRow("in place, room for part of it") << true << "<short/>" << -1;
    // The limit equals the size of the old file. The old text just fits, but the new one, with
    // 2000 more characters, does not, so the write fails after it has gone over the old contents.
    QTest::newRow("in place, growing past the room")
        << true << QString(2000, u'x') << static_cast<int>(optionsPacket(standardRows()).size());
}

void TestOptionsFile::fullDiskDuringOptionSaveLeavesOldFile()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, value);
    QFETCH(int, limit);
    const QByteArray before = readBytes(m_options);
    if (limit < 0)
        limit = before.size() - 100;
    const QStringList entries = folderEntries(m_dir->path());
    std::optional<PermissionsBind> permissionsBind;
    if (inPlace) {
        // Without write permission on the folder no new file can be made in it, while the options
        // file itself can still be written. That forces the save to work in place.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        permissionsBind.emplace();
    }

    QString failure;
    {
        // The inner block ends the limit as soon as the call returns, so it does not affect the
        // steps that follow.
        FileSizeLimit fullDisk(static_cast<rlim_t>(limit));
        failure = failureMessage([&] {
            WriteOptionValue(m_options, QStringLiteral("TaxList"), Variant(value),
                             QStringLiteral("Memo"));
        });
    }
    permissionsBind.reset();
    // Done before the first check, because a failed check returns at once and cleanup() needs a
    // writable folder.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The message has to name the options file the user knows, even when a temporary file was the
    // one that ran out of room.
    QVERIFY2(failure.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(m_options)),
             qPrintable(failure));
    // Holds for the in-place cases too: after a failed write the old bytes have to be back in the
    // file, although it was written over directly.
    QCOMPARE(readBytes(m_options), before);
    QCOMPARE(folderEntries(m_dir->path()), entries);
    Variant stored;
    ReadOptionValue(m_options, QStringLiteral("TaxList"), stored);
    QCOMPARE(stored.toText(), QStringLiteral("<xml/>"));
}

void TestOptionsFile::saveInPlaceWhereNoTemporaryFileCanBeMade()
{
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    QString failure;
    {
        PermissionsBind permissionsBind;
        failure = failureMessage([&] {
            // Both writes are in one call, so an error in the first skips the second. An empty
            // message therefore means that both went through.
            WriteOptionValue(m_options, QStringLiteral("TaxList"), Variant(QString(3000, u'y')),
                             QStringLiteral("Memo"));
            WriteOptionValue(m_options, QStringLiteral("UseMainInfo"), Variant(QStringLiteral("F")),
                             QStringLiteral("String"));
        });
    }
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(failure, QString());

    // Growing and then shrinking in place leaves exactly the new text, nothing of the old tail.
    QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("ProjectOptions")});
    Variant stored;
    ReadOptionValue(m_options, QStringLiteral("TaxList"), stored);
    QCOMPARE(stored.toText(), QString(3000, u'y'));
    ReadOptionValue(m_options, QStringLiteral("UseMainInfo"), stored);
    QCOMPARE(stored.toText(), QStringLiteral("F"));
    QVERIFY(readBytes(m_options).endsWith("</DATAPACKET>\n"));
}

void TestOptionsFile::writeTestOnFullDiskLeavesTheFile()
{
    const QString common = m_dir->filePath(QStringLiteral("Common"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Common")));
    const QString options = common + QStringLiteral("/ProjectOptions");
    writeBytes(options, optionsPacket(standardRows()));
    plat::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("VantoraQuarnImpV5")));
    const QByteArray before = readBytes(options);

    // Starts as true, so the false checked below can only come from the call.
    bool writable = true;
    {
        // With a limit of 0 bytes no file can take any content. The check must answer false
        // instead of letting an exception out.
        FileSizeLimit fullDisk(0);
        writable = CheckCommonFolderWritable(QStringLiteral("ProjectOptions"));
    }
    QVERIFY(!writable);
    QCOMPARE(readBytes(options), before);
    QCOMPARE(folderEntries(common), QStringList{QStringLiteral("ProjectOptions")});
}

void TestOptionsFile::shippedOptionsFileIsAsTheProgramWritesIt()
{
    // VQ_SHIPPED_COMMON has to be defined by the build as a string literal, because it is joined
    // to the file name at compile time.
    const QString shipped = QStringLiteral(VQ_SHIPPED_COMMON "/ProjectOptions");
    Variant value;
    ReadOptionValue(shipped, QStringLiteral("UseMainInfo"), value);
    QCOMPARE(value.toText(), QStringLiteral("F"));

    // The tax map window can open on a fresh install: an empty map with its three fields.
    ReadOptionValue(shipped, QStringLiteral("TaxList"), value);
    plat::ClientDataSet taxMap;
    // The option's value is a complete data packet of its own, kept as text inside the options
    // file.
    taxMap.SetXMLData(value.toText());
    QCOMPARE(taxMap.RecordCount(), 0);
    QCOMPARE(taxMap.FieldCount(), 3);
    QCOMPARE(taxMap.Fields(0)->FieldName(), QStringLiteral("Seq"));
    QCOMPARE(taxMap.Fields(0)->DataType(), plat::FieldType::AutoInc);
    QVERIFY(taxMap.Fields(0)->ReadOnly());
    QCOMPARE(taxMap.Fields(1)->FieldName(), QStringLiteral("SLTax"));
    QCOMPARE(taxMap.Fields(1)->Size(), 10);
    QCOMPARE(taxMap.Fields(2)->FieldName(), QStringLiteral("PHTax"));
    QCOMPARE(taxMap.Fields(2)->Size(), 10);
    // Producing the packet again gives the same text, so opening the map and saving it without an
    // edit leaves the option as it was.
    QCOMPARE(taxMap.XMLData(), value.toText());

    // The entry used by the folder write check is already present with the value "0", so the check
    // on a new install has no row to add.
    QVERIFY(rowsOf(shipped).contains(QStringLiteral("3|Blob|%1|0").arg(FolderWriteCheckKey())));

    // Saved again, it comes out byte for byte as shipped.
    plat::ClientDataSet ds;
    ds.LoadFromFile(shipped);
    const QString copy = m_dir->filePath(QStringLiteral("copy"));
    SaveDataSetAsXML(ds, copy);
    // Ties the shipped file to the writer's exact layout. Whoever changes the indentation or the
    // declaration has to save the shipped file again as well.
    QCOMPARE(readBytes(copy), readBytes(shipped));
}

void TestOptionsFile::buildPlacesProgramFolders()
{
    // Tests run from the build's program folder, like the program itself.
    const QDir bin(plat::ApplicationDirPath());
    QVERIFY(bin.exists(QStringLiteral("Temp")));
    QVERIFY(QFileInfo(bin.filePath(QStringLiteral("Temp"))).isDir());
    // An RTF document starts with "{\rtf1", so this checks the kind of file and not just that it
    // is there.
    QVERIFY(readBytes(bin.filePath(QStringLiteral("Common/History.rtf"))).startsWith("{\\rtf1"));
    Variant value;
    ReadOptionValue(bin.filePath(QStringLiteral("Common/ProjectOptions")),
                    QStringLiteral("UseMainInfo"), value);
    // Both values pass because this copy lies in the folder the program itself works in, where the
    // option may have been changed. The shipped original is held to "F" in the test above.
    QVERIFY(value.toText() == QLatin1String("F") || value.toText() == QLatin1String("T"));
}

// Creates an application object without a GUI, so the tests run with no display. The include after
// it brings in the meta-object code for the class, which has to be compiled in this source because
// the class is declared here.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_optionsfile.moc"
