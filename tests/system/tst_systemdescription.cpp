/*
 * Checks the plat functions that describe the running machine and this program: kernel version,
 * memory, network address, executable path and lock keys. The release parser is first pinned down
 * by fixed rows, and the system-version test then uses it on the live uname release to work out
 * what GetSystemVersion should report. The current folder and the path override belong to the
 * whole process, so the tests that change them also put them back.
 */
#include "platform/system/ApplicationPaths.h"
#include "platform/system/KeyLocks.h"
#include "platform/system/SystemDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <sys/utsname.h>

class TestSystemDescription : public QObject
{
    Q_OBJECT

private slots:
    void kernelReleaseGivesVersionNumbers_data();
    void kernelReleaseGivesVersionNumbers();
    void runningSystemIsDescribedAsNTFamily();
    void memoryIsHeldToThirtyTwoBits();
    void localAddressIsDottedIPv4OrEmpty();
    void executablePathIsThisProgramWhateverTheCurrentFolder();
    void executablePathCanBeOverriddenForTests();
    void lockKeysReadOffWithoutWindowSystem();
};

void TestSystemDescription::kernelReleaseGivesVersionNumbers_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<uint>("patch");
    QTest::newRow("distribution kernel") << "6.1.0-18-amd64" << 6 << 1 << 0u;
    QTest::newRow("patch release") << "5.15.133.1-microsoft-standard" << 5 << 15 << 133u;
    QTest::newRow("two parts") << "6.18-rc1" << 6 << 18 << 0u;
    QTest::newRow("one part") << "7" << 7 << 0 << 0u;
    QTest::newRow("not a number") << "unknown" << 0 << 0 << 0u;
    QTest::newRow("empty") << "" << 0 << 0 << 0u;
}

void TestSystemDescription::kernelReleaseGivesVersionNumbers()
{
    QFETCH(QString, release);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(uint, patch);
    // Start values that no row expects, so an output the parser leaves untouched shows up as a
    // failure.
    int gotMajor = -1;
    int gotMinor = -1;
    std::uint32_t gotPatch = 99;
    plat::ParseKernelRelease(release, gotMajor, gotMinor, gotPatch);
    QCOMPARE(gotMajor, major);
    QCOMPARE(gotMinor, minor);
    QCOMPARE(uint(gotPatch), patch);
}

void TestSystemDescription::runningSystemIsDescribedAsNTFamily()
{
    utsname names{};
    QCOMPARE(uname(&names), 0);
    int major = 0;
    int minor = 0;
    std::uint32_t patch = 0;
    plat::ParseKernelRelease(QString::fromLocal8Bit(names.release), major, minor, patch);

    const plat::SystemVersion version = plat::GetSystemVersion();
    QCOMPARE(version.platformId, int(plat::PlatformNT));
    QCOMPARE(version.name, QString::fromLocal8Bit(names.sysname));
    QCOMPARE(version.major, major);
    QCOMPARE(version.minor, minor);
    QCOMPARE(version.build, patch);
    // An unreadable release parses to 0 on both sides and the comparisons above would still agree;
    // this check rules that out.
    QVERIFY(version.major > 0);
    QVERIFY(!version.servicePack.startsWith(u'"'));
}

void TestSystemDescription::memoryIsHeldToThirtyTwoBits()
{
    const std::uint32_t total = plat::TotalPhysicalMemory32();
    QVERIFY(total > 0);
    // Every machine that runs the tests has at least 64 MiB; beyond 4 GiB the count saturates.
    QVERIFY(total >= 64u * 1024 * 1024);
}

void TestSystemDescription::localAddressIsDottedIPv4OrEmpty()
{
    const QString address = plat::LocalIPv4Address();
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    if (address.isEmpty())
        return; // a host name that does not resolve is no failure
    const QRegularExpressionMatch match = dotted.match(address);
    QVERIFY2(match.hasMatch(), qPrintable(address));
    // The pattern admits up to three digits, so 999 would match it; the range is checked here.
    // Capture 0 is the whole match, hence the count from 1.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(match.captured(i).toInt() <= 255);
}

void TestSystemDescription::executablePathIsThisProgramWhateverTheCurrentFolder()
{
    const QString before = QDir::currentPath();
    // From another folder, a path worked out relative to the current one would come out wrong.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    const QString path = plat::ApplicationFilePath();
    const QString dir = plat::ApplicationDirPath();
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // later tests in the root folder.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(path, QCoreApplication::applicationFilePath());
    QCOMPARE(dir, QCoreApplication::applicationDirPath());
}

void TestSystemDescription::executablePathCanBeOverriddenForTests()
{
    plat::SetApplicationFilePathForTesting(QStringLiteral("/opt/quarn/Import.exe"));
    QCOMPARE(plat::ApplicationFilePath(), QStringLiteral("/opt/quarn/Import.exe"));
    QCOMPARE(plat::ApplicationDirPath(), QStringLiteral("/opt/quarn"));
    // Takes the override away again; the next line expects the program's real path to be back.
    plat::SetApplicationFilePathForTesting(QString());
    QCOMPARE(plat::ApplicationFilePath(), QCoreApplication::applicationFilePath());
}

void TestSystemDescription::lockKeysReadOffWithoutWindowSystem()
{
    // A logic test has no window system: the lamps must read off, not fail.
    QCOMPARE(plat::IsKeyToggled(plat::LockKey::CapsLock), false);
    QCOMPARE(plat::IsKeyToggled(plat::LockKey::NumLock), false);
}

QTEST_GUILESS_MAIN(TestSystemDescription)
#include "tst_systemdescription.moc"
