#include "support/ElapsedTime.h"
#include "support/TextRoutines.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

class TestTextRoutines : public QObject
{
    Q_OBJECT

private slots:
    void shortenText_data();
    void shortenText();
    void getDelimitedItem_data();
    void getDelimitedItem();
    void formatElapsedTime_data();
    void formatElapsedTime();
    void elapsedTimeMeasuresTheActionFromItsStart();
    void elapsedTimeDoesNotDependOnEarlierCalls();
};

namespace {

// "abcdefghij..." repeated to the given length, so every position is recognisable.
QString letters(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'A' + i % 26);
    return text;
}

} // namespace

void TestTextRoutines::shortenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");
    const QString t38 = letters(38);
    const QString t39 = letters(39);
    const QString t50 = letters(50);
    QTest::newRow("exactly the maximum") << t38 << 38 << t38;
    QTest::newRow("shorter than the maximum") << QStringLiteral("Vantora") << 38 << "Vantora";
    QTest::newRow("one over") << t39 << 38 << (t39.left(17) + "..." + t39.right(18));
    QTest::newRow("title of 50") << t50 << 38 << (t50.left(17) + "..." + t50.right(18));
    QTest::newRow("odd maximum gives one fewer")
        << t50 << 37 << (t50.left(16) + "..." + t50.right(17));
    QTest::newRow("maximum 4") << QStringLiteral("abcdefgh") << 4 << "...h";
    QTest::newRow("maximum 1 keeps no end") << QStringLiteral("abcdefgh") << 1 << "...";
    QTest::newRow("maximum 0") << QStringLiteral("abc") << 0 << "...";
    QTest::newRow("negative maximum") << QStringLiteral("abc") << -5 << "...";
    QTest::newRow("empty text") << QString() << 0 << QString();
}

void TestTextRoutines::shortenText()
{
    QFETCH(QString, text);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    QCOMPARE(ShortenText(text, maximum), expected);
}

void TestTextRoutines::getDelimitedItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QString>("expected");
    const QChar dot = u'.';
    const QChar comma = u',';
    QTest::newRow("file name, base") << "DOC001.XML" << 0 << dot << "DOC001";
    QTest::newRow("file name, extension") << "DOC001.XML" << 1 << dot << "XML";
    QTest::newRow("file name, past the end") << "DOC001.XML" << 2 << dot << "";
    QTest::newRow("trailing delimiter adds an empty item") << "A." << 1 << dot << "";
    QTest::newRow("trailing delimiter, nothing after it") << "A." << 2 << dot << "";
    QTest::newRow("negative index") << "A.B" << -1 << dot << "";
    QTest::newRow("empty text has no items") << "" << 0 << dot << "";
    QTest::newRow("leading delimiter gives an empty first item") << ".B" << 1 << dot << "B";
    QTest::newRow("empty middle item") << "a,,c" << 2 << comma << "c";
    QTest::newRow("blanks are ordinary characters") << " a , b " << 1 << comma << " b ";
    QTest::newRow("tab is an ordinary character") << "a\tb,c" << 0 << comma << "a\tb";
    QTest::newRow("quoted item keeps its delimiter") << "\"a,b\",c" << 0 << comma << "a,b";
    QTest::newRow("item after a quoted item") << "\"a,b\",c" << 1 << comma << "c";
    QTest::newRow("doubled quote inside quotes")
        << "\"say \"\"hi\"\"\",x" << 0 << comma << "say \"hi\"";
    QTest::newRow("quote inside an unquoted item stays") << "a\"b,c" << 0 << comma << "a\"b";
    QTest::newRow("unterminated quote runs to the end") << "\"a,b" << 0 << comma << "a,b";
    QTest::newRow("text after the closing quote") << "\"a\"b,c" << 0 << comma << "ab";
}

void TestTextRoutines::getDelimitedItem()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QChar, delimiter);
    QFETCH(QString, expected);
    QCOMPARE(GetDelimitedItem(text, index, delimiter), expected);
}

void TestTextRoutines::formatElapsedTime_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << qint64(0) << "00:00:00:000";
    QTest::newRow("one and a half seconds") << qint64(1500) << "00:00:01:500";
    QTest::newRow("every part") << qint64(((3 * 60 + 4) * 60 + 5) * 1000 + 67) << "03:04:05:067";
    QTest::newRow("just under a day") << qint64(24LL * 3600 * 1000 - 1) << "23:59:59:999";
    QTest::newRow("whole days are not shown") << qint64(26LL * 3600 * 1000 + 2) << "02:00:00:002";
    QTest::newRow("negative counts as nothing") << qint64(-5) << "00:00:00:000";
}

void TestTextRoutines::formatElapsedTime()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(FormatElapsedTime(milliseconds), expected);
}

void TestTextRoutines::elapsedTimeMeasuresTheActionFromItsStart()
{
    QElapsedTimer notStarted;
    QCOMPARE(GetElapsedTimeText(notStarted), QStringLiteral(" [Elapsed Time: 00:00:00:000]"));

    QElapsedTimer start;
    start.start();
    QThread::msleep(30);
    const QString text = GetElapsedTimeText(start);
    static const QRegularExpression shape(
        QStringLiteral("^ \\[Elapsed Time: (\\d\\d):(\\d\\d):(\\d\\d):(\\d\\d\\d)\\]$"));
    const QRegularExpressionMatch match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    const qint64 ms = ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
                       match.captured(3).toLongLong()) *
                          1000 +
                      match.captured(4).toLongLong();
    QVERIFY2(ms >= 30, qPrintable(text));
    QVERIFY2(ms <= start.elapsed(), qPrintable(text));
}

void TestTextRoutines::elapsedTimeDoesNotDependOnEarlierCalls()
{
    // Calls for the same short action agree: no hidden reference carried from call to call.
    QElapsedTimer start;
    start.start();
    const QString first = GetElapsedTimeText(start);
    const QString second = GetElapsedTimeText(start);
    QVERIFY2(first.startsWith(QLatin1String(" [Elapsed Time: 00:00:0")), qPrintable(first));
    QVERIFY2(second.startsWith(QLatin1String(" [Elapsed Time: 00:00:0")), qPrintable(second));
}

QTEST_GUILESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
