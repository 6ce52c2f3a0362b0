/*
 * Tests the about box both as a TfmAbout built by the test, for its texts, layout and colours, and
 * through ShowAboutBox, for the history file and the modal run. Before each test, init points the
 * application's path into a temporary folder that holds a small history file; cleanup puts the
 * global state back and checks that no box is left. ShowAboutBox does not return while its box is
 * open, so a test first queues its look at the box with whenShown and then makes the call.
 */
#include "platform/core/Exceptions.h"
#include "platform/system/ApplicationPaths.h"
#include "support/SystemInfo.h"
#include "support/VersionInfo.h"
#include "support/fmAboutUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Creates the parent folders first, because QFile does not make them and opening
// Common/History.rtf in a fresh temporary folder would fail.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Closed boxes are found too, since topLevelWidgets lists hidden windows as well. An empty list
// therefore means the boxes were destroyed, not merely hidden.
QList<TfmAbout *> aboutBoxes()
{
    QList<TfmAbout *> boxes;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<TfmAbout *>(top))
            boxes << box;
    }
    return boxes;
}

// A system text that fits beside the Ok button (the real one depends on the machine).
const QString ShortSystemText = QStringLiteral("Linux 6.1 (Build 0)");

// Runs `look` on the about box once it is shown modally, then clicks its Ok button.
void whenShown(std::function<void(TfmAbout &)> look)
{
    // The timer fires only when an event loop runs, here the box's own modal loop, so whenShown
    // has to be called before ShowAboutBox. The lambda keeps a copy of look because the parameter
    // is gone by then.
    QTimer::singleShot(0, [look] {
        for (TfmAbout *box : aboutBoxes()) {
            if (box->isVisible()) {
                look(*box);
                // The click ends the modal loop. Without it ShowAboutBox would not return and the
                // test would hang.
                box->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            }
        }
    });
}

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleShortenedWithFullHint_data();
    void titleShortenedWithFullHint();
    void texts();
    void layout_data();
    void layout();
    void colours();
    void longSystemTextShowsWhole_data();
    void longSystemTextShowsWhole();
    void noTitleBarAndOkCloses();
    void historyReadBesideTheExecutable();
    void missingHistoryFailsAndShowsNothing();
    void screenshot();

private:
    // One folder serves all the tests of the class, so what a test changes in it stays until init
    // writes it again.
    QTemporaryDir m_program; // the executable's folder
    QString m_savedCurrent;
    QString m_savedName;
};

void TestAboutBox::init()
{
    QVERIFY(m_program.isValid());
    // The current folder and the application name belong to the whole process and some tests
    // change them, so they are kept here before the test runs.
    m_savedCurrent = QDir::currentPath();
    m_savedName = QApplication::applicationName();
    plat::SetApplicationFilePathForTesting(m_program.filePath(QStringLiteral("VantoraQuarnImpV5")));
    // Written again for every test, because one of them removes the file. The two \par marks end
    // two paragraphs, and the first line is bold, which historyReadBesideTheExecutable relies on.
    writeFile(
        m_program.filePath(QStringLiteral("Common/History.rtf")),
        R"({\rtf1\ansi{\fonttbl{\f0 Tahoma;}}{\b Version 5.0.0 (1)}\par First release.\par})");
}

void TestAboutBox::cleanup()
{
    plat::SetApplicationFilePathForTesting(QString());
    // Restored here and not in the tests, so that it also happens after a failed check has made a
    // test return early.
    QDir::setCurrent(m_savedCurrent);
    QApplication::setApplicationName(m_savedName);
    // Boxes that tests hold as local variables are destroyed by now, so one found here was left
    // behind by ShowAboutBox.
    QCOMPARE(aboutBoxes().size(), 0);
}

void TestAboutBox::titleShortenedWithFullHint_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("program title")
        << QStringLiteral("Vantora Quarn Import V5") << QStringLiteral("Vantora Quarn Import V5");
    // 37 letters A and a Z make 38 characters, the longest title expected without dots. The Z at
    // the end would show a lost last character.
    const QString exact = QStringLiteral("A").repeated(37) + QLatin1Char('Z');
    QTest::newRow("38 characters shown whole") << exact << exact;
    const QString fifty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN");
    // The first 17 characters, three dots and the last 18 make 38 again. Here
    // "abcdefghijklmnopq...6789ABCDEFGHIJKLMN" is left, and the 15 characters in the middle are
    // dropped.
    QTest::newRow("50 characters")
        << fifty << fifty.left(17) + QStringLiteral("...") + fifty.right(18);
}

void TestAboutBox::titleShortenedWithFullHint()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // Set before the box is built, because its labels are read without the box ever being shown.
    QApplication::setApplicationName(title);

    TfmAbout box;
    const auto *name = box.findChild<QLabel *>(QStringLiteral("lbAppName"));
    QCOMPARE(name->text(), shown);
    QCOMPARE(name->toolTip(), title);
    QCOMPARE(box.findChild<QTextEdit *>(QStringLiteral("edHistory"))->toolTip(),
             title + QStringLiteral(" History"));
    // the label follows its text, so a long title is not cut off
    QVERIFY(name->width() >= name->sizeHint().width());
}

void TestAboutBox::texts()
{
    TfmAbout box;
    auto label = [&box](const char *name) {
        return box.findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(label("Label1"), QStringLiteral("Your IP Address"));
    QCOMPARE(label("lbMemAvailable"), QStringLiteral("Memory Available to Windows:"));
    QCOMPARE(label("lbAbout"), GetVersionText(plat::ApplicationFilePath()));
    QCOMPARE(label("lbAbout"), QStringLiteral("Version 0.0.0 (0)")); // no such executable

    // The system and memory texts differ from machine to machine, so the expected text comes from
    // the same functions, writing to a label of the test's own.
    QLabel os;
    ShowWindowsVersion(&os);
    QCOMPARE(label("OS"), os.text());
    QLabel memory;
    ShowPhysicalMemory(&memory);
    QCOMPARE(label("PhysMem"), memory.text());

    const auto *address = box.findChild<QLineEdit *>(QStringLiteral("edIPAdd"));
    QCOMPARE(address->text(), GetLocalIPAddress());
    QVERIFY(address->isReadOnly());
    QVERIFY(!address->hasFrame());

    const auto *ok = box.findChild<QPushButton *>(QStringLiteral("BtnOk"));
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);

    QVERIFY(box.findChild<QTextEdit *>(QStringLiteral("edHistory"))->isReadOnly());
    const auto *image = box.findChild<QLabel *>(QStringLiteral("AppImg"));
    QVERIFY(!image->pixmap().isNull());
    QCOMPARE(image->alignment(), Qt::AlignCenter);
}

void TestAboutBox::layout_data()
{
    QTest::addColumn<QString>("name");
    // The rectangles are in the coordinates of each widget's parent, as geometry() gives them, and
    // not all in those of the box.
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Panel1") << "Panel1" << QRect(9, 5, 392, 230);
    QTest::newRow("AppImg") << "AppImg" << QRect(10, 11, 100, 100);
    QTest::newRow("edHistory") << "edHistory" << QRect(120, 42, 259, 112);
    QTest::newRow("lbAbout") << "lbAbout" << QRect(0, 175, 121, 13);
    QTest::newRow("Label1") << "Label1" << QRect(0, 191, 121, 13);
    QTest::newRow("edIPAdd") << "edIPAdd" << QRect(0, 205, 121, 21);
    QTest::newRow("BtnOk") << "BtnOk" << QRect(325, 245, 75, 25);
}

void TestAboutBox::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TfmAbout box;
    // The box keeps its design size while the system text fits one line.
    box.findChild<QLabel *>(QStringLiteral("OS"))->setText(ShortSystemText);
    box.show();
    QCOMPARE(box.clientArea()->size(), QSize(410, 292));
    QCOMPARE(box.findChild<QWidget *>(name)->geometry(), geometry);
    // labels that follow their text keep their place
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lbAppName"))->pos(), QPoint(121, 5));
    // For labels that follow their text only the position is compared, as their size depends on
    // the fonts of the machine. From 242 to 259 there are 17 pixels for one line of system text.
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("OS"))->pos(), QPoint(18, 242));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lbMemAvailable"))->pos(), QPoint(18, 259));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("PhysMem"))->y(), 259);
    // The mask drops the vertical flags, which the alignment may hold as well.
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("PhysMem"))->alignment() & Qt::AlignRight,
             Qt::AlignRight);
}

void TestAboutBox::longSystemTextShowsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taller");
    QTest::newRow("short") << "Linux 6.1 (Build 0)" << false;
    QTest::newRow("distribution name")
        << "Linux 6.18 (Build 44: Debian GNU/Linux 12 (bookworm))" << true;
    QTest::newRow("three lines")
        << "Linux 6.18 (Build 44: Debian GNU/Linux 12 (bookworm) with a very long kernel "
           "release text that a distribution may give)"
        << true;
}

// The system text never runs under the Ok button and covers no other text; the box grows
// where the text needs more lines.
void TestAboutBox::longSystemTextShowsWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, taller);
    TfmAbout box;
    auto *os = box.findChild<QLabel *>(QStringLiteral("OS"));
    auto *memory = box.findChild<QLabel *>(QStringLiteral("lbMemAvailable"));
    auto *physMem = box.findChild<QLabel *>(QStringLiteral("PhysMem"));
    auto *ok = box.findChild<QPushButton *>(QStringLiteral("BtnOk"));
    // Set before the box is shown, so the size checked below is the one the box takes for this
    // text.
    os->setText(text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!os->geometry().intersects(ok->geometry()));
    QVERIFY(!os->geometry().intersects(memory->geometry()));
    QVERIFY(!os->geometry().intersects(physMem->geometry()));
    // Whole: the label is as tall as its text needs at its width.
    const int needed = os->wordWrap() ? os->heightForWidth(os->width()) : os->sizeHint().height();
    QVERIFY(os->height() >= needed);
    // Text wider than the label would be cut off unless the label wraps it.
    QVERIFY(os->fontMetrics().horizontalAdvance(text) <= os->width() || os->wordWrap());
    // clientArea()->geometry() is in the box's coordinates and starts at (1, 1), so the label's
    // rectangle is moved by the same border before the two are compared: a label at y 259 counts
    // as 260.
    QVERIFY(box.clientArea()->geometry().contains(physMem->geometry().translated(1, 1)));
    // Checked both ways: long text must make the client area higher than its design height of 292,
    // and short text must not.
    QCOMPARE(box.clientArea()->height() > 292, taller);
    // The border takes one pixel above and one below, so a client area of 292 gives a box of 294.
    QCOMPARE(box.height(), box.clientArea()->height() + 2);
}

void TestAboutBox::colours()
{
    TfmAbout box;
    QCOMPARE(box.clientArea()->palette().color(QPalette::Window), QColor(0, 7, 147));
    // A plain child widget paints its palette's Window colour only with this flag on, so the
    // colour alone would prove nothing.
    QVERIFY(box.clientArea()->autoFillBackground());
    const auto *panel = box.findChild<QWidget *>(QStringLiteral("Panel1"));
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(242, 253, 242));
    // A text edit paints its background with the Base colour, not with Window as the panel does.
    QCOMPARE(
        box.findChild<QTextEdit *>(QStringLiteral("edHistory"))->palette().color(QPalette::Base),
        QColor(242, 253, 242));
    for (const char *white : {"OS", "lbMemAvailable", "PhysMem"}) {
        const auto *label = box.findChild<QLabel *>(QLatin1String(white));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(label->font().pixelSize(), 11);
    }
    const QFont title = box.findChild<QLabel *>(QStringLiteral("lbAppName"))->font();
    QVERIFY(title.bold());
    QCOMPARE(title.pixelSize(), 13);
    // This is the family asked for, not the one the system found, so the test passes on a machine
    // without that font.
    QCOMPARE(title.families().value(0), QStringLiteral("Comic Sans MS"));
}

void TestAboutBox::noTitleBarAndOkCloses()
{
    TfmAbout box;
    box.findChild<QLabel *>(QStringLiteral("OS"))->setText(ShortSystemText);
    box.show();
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(box.windowFlags().testFlag(Qt::Dialog));
    // a thin border around the client area
    QCOMPARE(box.size(), QSize(412, 294));
    // One pixel on every side turns the client area of 410 by 292 into a box of 412 by 294.
    QCOMPARE(box.clientArea()->pos(), QPoint(1, 1));

    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    QVERIFY(!box.isVisible());
    // The result tells a box closed through accept from one that was just hidden or rejected.
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestAboutBox::historyReadBesideTheExecutable()
{
    // started from elsewhere: a folder with a history of its own
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    writeFile(elsewhere.filePath(QStringLiteral("Common/History.rtf")), R"({\rtf1 Wrong history})");
    // From now on a relative path opened as it stands would find the wrong history. The right text
    // can come only from the folder of the executable.
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    QString history;
    bool bold = false;
    bool atTop = false;
    // The lambda only collects values and the checks follow after the call. A failed check inside
    // it would leave just the lambda, and the box no longer exists once ShowAboutBox has returned.
    whenShown([&](TfmAbout &box) {
        const auto *edit = box.findChild<QTextEdit *>(QStringLiteral("edHistory"));
        history = edit->toPlainText();
        // Filling a text edit can leave the cursor at the end, which would open a long history at
        // its oldest lines or scrolled down.
        atTop = edit->textCursor().position() == 0;
        bold =
            edit->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold;
    });
    ShowAboutBox(QStringLiteral("Common/History.rtf"));
    QCOMPARE(history, QStringLiteral("Version 5.0.0 (1)\nFirst release.\n"));
    QVERIFY(bold);
    QVERIFY(atTop);
}

void TestAboutBox::missingHistoryFailsAndShowsNothing()
{
    QVERIFY(QFile::remove(m_program.filePath(QStringLiteral("Common/History.rtf"))));
    bool shown = false;
    whenShown([&shown](TfmAbout &) { shown = true; });
    try {
        ShowAboutBox(QStringLiteral("Common/History.rtf"));
        QFAIL("a missing history was not reported");
    } catch (const plat::FileOpenError &e) {
        QVERIFY2(e.Message().contains(m_program.filePath(QStringLiteral("Common/History.rtf"))),
                 qPrintable(e.Message()));
    }
    // The call threw before a modal loop could run the queued look, so it runs now and would find
    // a box left visible. It also has to run before shown goes out of scope, because the lambda
    // holds a reference to it.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(aboutBoxes().size(), 0); // freed
}

// Saves a picture of the box for a person to look at, when asked to through VQ_SCREENSHOT_DIR.
void TestAboutBox::screenshot()
{
    const QString folder = qEnvironmentVariable("VQ_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("VQ_SCREENSHOT_DIR not set");
#ifdef VQ_PROGRAM_PATH
    // With the built program's path, the picture shows the version and the history found beside
    // that program instead of those in the temporary folder.
    plat::SetApplicationFilePathForTesting(QStringLiteral(VQ_PROGRAM_PATH));
#endif
    QApplication::setApplicationName(QStringLiteral("Vantora Quarn Import V5"));
    QImage picture;
    whenShown([&picture](TfmAbout &box) { picture = box.grab().toImage(); });
    ShowAboutBox(QStringLiteral("Common/History.rtf"));
    // The picture stays null if the look never ran on a visible box.
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("about.png"))));
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
