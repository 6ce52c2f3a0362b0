/*
 * Checks toAnsi() and fromAnsi(), which convert between Unicode text and the bytes of
 * Windows-1252. Rows of text and expected bytes drive encode(); a second test sends all 256 byte
 * values to text and back.
 */
#include "platform/core/AnsiCodePage.h"

#include <QTest>

using namespace plat;

class TestAnsiCodePage : public QObject
{
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void everyByteSurvivesARoundTrip();
};

void TestAnsiCodePage::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");
    QTest::newRow("ascii") << QStringLiteral("Tax SR-6") << QByteArray("Tax SR-6");
    QTest::newRow("latin-1 range")
        << QStringLiteral("caf\u00e9 \u00ff") << QByteArray("caf\xe9 \xff");
    QTest::newRow("euro and quotes")
        << QStringLiteral("\u20ac \u201cx\u201d \u2026") << QByteArray("\x80 \x93x\x94 \x85");
    QTest::newRow("dashes, caron, trade mark")
        << QStringLiteral("\u2013\u2014\u0160\u017e\u2122\u0178")
        << QByteArray("\x96\x97\x8a\x9e\x99\x9f");
    QTest::newRow("outside the code page") << QStringLiteral("\u4e2d\u0100") << QByteArray("??");
    // Two UTF-16 units, but a single '?': the pair counts as one character.
    QTest::newRow("surrogate pair is one character")
        << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("C1 control of an undefined byte")
        << QStringLiteral("\u0081\u008d\u008f\u0090\u009d") << QByteArray("\x81\x8d\x8f\x90\x9d");
    // Byte 0x80 belongs to the euro sign, so U+0080 has no byte left and is replaced.
    QTest::newRow("C1 control the code page redefines")
        << QStringLiteral("\u0080") << QByteArray("?");
}

void TestAnsiCodePage::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    QCOMPARE(toAnsi(text), ansi);
    // A '?' may stand for a replaced character, which can't be read back, so these rows are
    // checked one way only.
    if (!ansi.contains('?'))
        QCOMPARE(fromAnsi(ansi), text);
}

void TestAnsiCodePage::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = fromAnsi(all);
    // One character for each byte, so a byte's value is also its index in the text below.
    QCOMPARE(text.size(), 256);
    QCOMPARE(toAnsi(text), all);
    QCOMPARE(text[0x80], QChar(0x20AC));
}

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "tst_ansicodepage.moc"
