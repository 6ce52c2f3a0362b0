/*
 * Checks the RTF reader by turning the documents it fills into one-line descriptions and comparing
 * these with expected strings. The table in reads_data feeds reads, one RTF input and its
 * description per row, and covers formatting, characters, skipped groups and broken input. Other
 * tests cover replaced content, very deep nesting, random damage and loading from files, where a
 * failed load must throw and leave the document as it was.
 */
#include "platform/core/Exceptions.h"
#include "platform/widgets/RtfReader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// The document as one line: blocks joined by '|', each run of formatted text as
// "{FLAGS:text}" with b, i, u and sN (point size, when not 12), plain text as it is.
QString describe(const QTextDocument &document)
{
    QStringList blocks;
    // An empty last block still counts, so text ending in \par gives a trailing bar: "One\par
    // Two\par" becomes "One|Two|".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QString flags;
            if (f.fontWeight() >= QFont::Bold)
                flags += QLatin1Char('b');
            if (f.fontItalic())
                flags += QLatin1Char('i');
            if (f.fontUnderline())
                flags += QLatin1Char('u');
            // A format without a size reports 0, so the property is checked first to avoid a false
            // "s0".
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12.0)
                flags += QStringLiteral("s%1").arg(f.fontPointSize());
            // Plain runs are added bare, so neighbours join up: "no" and "n" read as "non".
            line += flags.isEmpty() ? fragment.text()
                                    : QStringLiteral("{%1:%2}").arg(flags, fragment.text());
        }
        blocks << line;
    }
    return blocks.join(QLatin1Char('|'));
}

QString read(const QByteArray &rtf)
{
    QTextDocument document;
    plat::ReadRtfInto(document, rtf);
    return describe(document);
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void replacesEarlierContent();
    void deepNestingIsRead();
    void damagedInputNeverFails();
    void loadsFile();
    void unreadableFileFails_data();
    void unreadableFileFails();
};

void TestRtfReader::reads_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << QByteArray(R"({\rtf1\ansi Hello world})")
                                << QStringLiteral("Hello world");
    QTest::newRow("empty input") << QByteArray() << QString();
    QTest::newRow("paragraphs") << QByteArray(R"({\rtf1 One\par Two\par})")
                                << QStringLiteral("One|Two|");
    // Written as an ordinary string, because the backslash must be followed by a real newline
    // byte.
    QTest::newRow("escaped line break is a paragraph")
        << QByteArray("{\\rtf1 One\\\nTwo}") << QStringLiteral("One|Two");
    // U+2028 breaks the line within one block, so no bar appears in the result.
    QTest::newRow("line break inside a paragraph")
        << QByteArray(R"({\rtf1 a\line b})") << QStringLiteral("a\u2028b");
    QTest::newRow("line breaks of the file are not text")
        << QByteArray("{\\rtf1 ab\r\ncd\n}") << QStringLiteral("abcd");
    QTest::newRow("tab") << QByteArray(R"({\rtf1 a\tab b})") << QStringLiteral("a\tb");
    // The space after \b only ends the control word and is dropped, while the spaces outside the
    // braces are text.
    QTest::newRow("bold group") << QByteArray(R"({\rtf1 a {\b bold} c})")
                                << QStringLiteral("a {b:bold} c");
    QTest::newRow("bold switched off")
        << QByteArray(R"({\rtf1 \b x\b0 y})") << QStringLiteral("{b:x}y");
    QTest::newRow("italic and underline")
        << QByteArray(R"({\rtf1 {\i it}{\ul un\ulnone no}{\ul0 n}})")
        << QStringLiteral("{i:it}{u:un}non");
    // 16 half points are 8 points, hence "s8".
    QTest::newRow("font size in half points")
        << QByteArray(R"({\rtf1 \fs16 small})") << QStringLiteral("{s8:small}");
    QTest::newRow("plain resets the character format")
        << QByteArray(R"({\rtf1 \b\i\ul\fs40 x\plain y})") << QStringLiteral("{bius20:x}y");
    QTest::newRow("pard keeps the character format")
        << QByteArray(R"({\rtf1 \b x\par\pard y})") << QStringLiteral("{b:x}|{b:y}");
    QTest::newRow("nested groups restore the outer format")
        << QByteArray(R"({\rtf1 {\b a{\i b}c}d})") << QStringLiteral("{b:a}{bi:b}{b:c}d");
    // Bytes 80, 93 and 94 are control codes in Latin-1, so this row fails if the reader decodes
    // with that instead.
    QTest::newRow("hex character in Windows-1252")
        << QByteArray(R"({\rtf1 caf\'e9 \'80 \'93q\'94})") << QStringLiteral("café € “q”");
    // 8364 is U+20AC, the euro sign. The "?" after it is the substitute for older readers and must
    // be dropped.
    QTest::newRow("unicode with fallback")
        << QByteArray(R"({\rtf1 \u8364?x})") << QStringLiteral("€x");
    // The escape \'e9 counts as one fallback character, although it takes four bytes.
    QTest::newRow("unicode fallback of a hex character")
        << QByteArray(R"({\rtf1 \u233\'e9x})") << QStringLiteral("éx");
    QTest::newRow("unicode with two fallback characters")
        << QByteArray(R"({\rtf1 \uc2\u8364??x})") << QStringLiteral("€x");
    QTest::newRow("unicode without fallback")
        << QByteArray(R"({\rtf1 \uc0\u8364 x})") << QStringLiteral("€x");
    // The parameter is a signed 16-bit number: -3913 + 65536 = 61623, which is F0B7.
    QTest::newRow("negative unicode value")
        << QByteArray(R"({\rtf1 \u-3913?})") << QString(QChar(0xF0B7));
    // The count of 3 ends with its group. Were it still in force, "b" would be swallowed along
    // with the "?".
    QTest::newRow("fallback count is scoped by groups")
        << QByteArray(R"({\rtf1 {\uc3 a}\u8364?b})") << QStringLiteral("a€b");
    QTest::newRow("a group ends the fallback")
        << QByteArray(R"({\rtf1 {\u8364}?})") << QStringLiteral("€?");
    QTest::newRow("escaped symbols")
        << QByteArray(R"({\rtf1 a\\b\{c\}\~d})") << QStringLiteral("a\\b{c}\u00A0d");
    QTest::newRow("named characters")
        << QByteArray(R"({\rtf1 \lquote x\rquote \endash \emdash \bullet })")
        << QStringLiteral("\u2018x\u2019\u2013\u2014\u2022");
    // The \par inside \title must not start a block; only the one after Body does. \fs24 is 12
    // points, so no size is flagged.
    QTest::newRow("destinations skipped")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Tahoma;}})"
                      R"({\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
                      R"({\*\generator Writer 1.0;}{\info{\title T\par}{\author A}})"
                      R"(\viewkind4\uc1\pard\f0\fs24 Body\par})")
        << QStringLiteral("Body|");
    QTest::newRow("unknown starred destination skipped")
        << QByteArray(R"({\rtf1 a{\*\unknownthing hidden {nested}}b})") << QStringLiteral("ab");
    QTest::newRow("field result shown, instruction hidden")
        << QByteArray(R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})")
        << QStringLiteral("link");
    // The three bytes after the delimiting space are "{}}". Read as braces, they would close the
    // document before "b".
    QTest::newRow("binary data skipped")
        << QByteArray(R"({\rtf1 a\bin3 {}}b})") << QStringLiteral("ab");
    QTest::newRow("text after the document ignored")
        << QByteArray(R"({\rtf1 a}b{c})") << QStringLiteral("a");
    QTest::newRow("stray closing braces") << QByteArray(R"(}}{\rtf1 a})") << QStringLiteral("a");
    QTest::newRow("truncated in a group")
        << QByteArray(R"({\rtf1 x{\b abc)") << QStringLiteral("x{b:abc}");
    QTest::newRow("truncated after a backslash")
        << QByteArray("{\\rtf1 ab\\") << QStringLiteral("ab");
    QTest::newRow("truncated hex character") << QByteArray("{\\rtf1 ab\\'") << QStringLiteral("ab");
    QTest::newRow("truncated control word") << QByteArray("{\\rtf1 ab\\fs") << QStringLiteral("ab");
    // The size is capped at 1638 points. 99999999 lies beyond the last Unicode code point, so
    // U+FFFD takes its place, and its "?" is still skipped.
    QTest::newRow("huge parameters") << QByteArray(R"({\rtf1 \fs99999999999999999 a\u99999999?b})")
                                     << QStringLiteral("{s1638:a\uFFFDb}");
    QTest::newRow("not rich text at all") << QByteArray("just text") << QStringLiteral("just text");
}

void TestRtfReader::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(read(rtf), expected);
}

void TestRtfReader::replacesEarlierContent()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old text"));
    plat::ReadRtfInto(document, R"({\rtf1 new})");
    QCOMPARE(document.toPlainText(), QStringLiteral("new"));
    // Undo must not be able to bring the old text back.
    QVERIFY(!document.isUndoAvailable());
}

void TestRtfReader::deepNestingIsRead()
{
    // Deep enough to exhaust the stack of a reader that calls itself for each brace. Bold is set
    // in the innermost group only, so "y" must come out plain.
    const int depth = 200000;
    QByteArray rtf = QByteArray(R"({\rtf1 )") + QByteArray(depth, '{') + R"(\b x)" +
                     QByteArray(depth, '}') + "y}";
    QCOMPARE(read(rtf), QStringLiteral("{b:x}y"));
}

void TestRtfReader::damagedInputNeverFails()
{
    const QByteArray sample = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Tahoma;}})"
                              R"({\*\generator W;}\uc1\pard\fs16{\b Title}\par caf\'e9 \u8364?)"
                              R"( {\i it\ul u}\line end\par})";
    const QByteArray alphabet = R"({}\'*0123456789abfsuclinepar -?)";
    // The fixed seed makes every run damage the sample in the same way, so a failure can be
    // repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = sample;
        const int changes = 1 + int(random.bounded(6));
        for (int i = 0; i < changes; ++i) {
            // The + 1 lets a change fall at the very end and keeps the bound above zero once a cut
            // has emptied the data. Overwriting needs an existing byte, hence the check below.
            const int at = int(random.bounded(damaged.size() + 1));
            switch (random.bounded(3)) {
            case 0:
                damaged.truncate(at);
                break;
            case 1:
                damaged.insert(at, alphabet.at(int(random.bounded(alphabet.size()))));
                break;
            default:
                if (at < damaged.size())
                    damaged[at] = char(random.bounded(256));
                break;
            }
        }
        QTextDocument document;
        plat::ReadRtfInto(document, damaged);
        // No input byte may yield more than one character. The extra 1 is the final paragraph
        // separator, which even an empty document counts.
        QVERIFY(document.characterCount() <= damaged.size() + 1);
    }
}

void TestRtfReader::loadsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("History.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({\rtf1 {\b Version 1}\par Fixed\'e9\par})");
    // Closing flushes the buffered bytes to disk before the reader opens the same path.
    file.close();

    QTextDocument document;
    plat::LoadRtfFile(document, path);
    QCOMPARE(describe(document), QStringLiteral("{b:Version 1}|Fixedé|"));
}

void TestRtfReader::unreadableFileFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.rtf");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestRtfReader::unreadableFileFails()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for both rows, so "folder" names a directory that exists and "missing.rtf" names
    // nothing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(name);

    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));
    try {
        plat::LoadRtfFile(document, path);
        // Reached only when the load returns normally; QFAIL then records the failure and leaves
        // the function.
        QFAIL("no failure for an unreadable file");
    } catch (const plat::FileOpenError &e) {
        QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
    }
    // The earlier text survives, so the document may be cleared only once the file has been read.
    QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
