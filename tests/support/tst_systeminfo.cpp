#include "support/SystemInfo.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using plat::SystemVersion;

Q_DECLARE_METATYPE(plat::SystemVersion)

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void systemVersionText_data();
    void systemVersionText();
    void physicalMemoryText_data();
    void physicalMemoryText();
    void labelsShowThisSystem();
};

namespace {

SystemVersion version(int platform, QString name, int major, int minor, std::uint32_t build,
                      QString servicePack)
{
    SystemVersion v;
    v.platformId = platform;
    v.name = std::move(name);
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.servicePack = std::move(servicePack);
    return v;
}

} // namespace

void TestSystemInfo::systemVersionText_data()
{
    QTest::addColumn<SystemVersion>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("NT family, no service pack")
        << version(plat::PlatformNT, {}, 10, 0, 19045, {}) << "Windows NT 10.0 (Build 19045)";
    QTest::newRow("NT family with service pack")
        << version(plat::PlatformNT, {}, 5, 1, 2600, "Service Pack 3")
        << "Windows NT 5.1 (Build 2600: Service Pack 3)";
    QTest::newRow("legacy family shows the build's low 16 bits")
        << version(plat::PlatformLegacy, {}, 4, 10, 0x040A08AEu, {})
        << "Windows 95 4.10 (Build 2222)";
    QTest::newRow("other family: no build")
        << version(0, {}, 3, 11, 528, "ignored") << "Windows 3.11";
    QTest::newRow("Linux with its distribution")
        << version(plat::PlatformNT, "Linux", 6, 1, 0, "Debian GNU/Linux 12 (bookworm)")
        << "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))";
    QTest::newRow("Linux without os-release")
        << version(plat::PlatformNT, "Linux", 5, 15, 133, {}) << "Linux 5.15 (Build 133)";
    QTest::newRow("percent signs stay as they are")
        << version(plat::PlatformNT, "Linux", 6, 2, 1, "Test %1 %2")
        << "Linux 6.2 (Build 1: Test %1 %2)";
}

void TestSystemInfo::systemVersionText()
{
    QFETCH(SystemVersion, version);
    QFETCH(QString, expected);
    QCOMPARE(SystemVersionText(version), expected);
}

void TestSystemInfo::physicalMemoryText_data()
{
    QTest::addColumn<quint32>("bytes");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("expected");
    const QString us = QStringLiteral("en_US");
    QTest::newRow("2 GiB less one byte") << quint32(2147483647u) << us << "2,097,151 KB";
    QTest::newRow("largest count") << quint32(0xFFFFFFFFu) << us << "4,194,303 KB";
    QTest::newRow("under a thousand KB") << quint32(999u * 1024) << us << "999 KB";
    QTest::newRow("exactly a thousand KB") << quint32(1000u * 1024) << us << "1,000 KB";
    QTest::newRow("less than one KB shows no digit") << quint32(1023u) << us << " KB";
    QTest::newRow("German separator") << quint32(0xFFFFFFFFu) << "de_DE"
                                      << "4.194.303 KB";
}

void TestSystemInfo::physicalMemoryText()
{
    QFETCH(quint32, bytes);
    QFETCH(QString, localeName);
    QFETCH(QString, expected);
    QCOMPARE(PhysicalMemoryText(bytes, QLocale(localeName)), expected);
}

void TestSystemInfo::labelsShowThisSystem()
{
    QLabel os;
    ShowWindowsVersion(&os);
    QCOMPARE(os.text(), SystemVersionText(plat::GetSystemVersion()));
    QVERIFY2(os.text().startsWith(QLatin1String("Linux ")), qPrintable(os.text()));

    QLabel memory;
    ShowPhysicalMemory(&memory);
    QCOMPARE(memory.text(), PhysicalMemoryText(plat::TotalPhysicalMemory32()));
    QVERIFY(memory.text().endsWith(QLatin1String(" KB")));
    QVERIFY(memory.text().size() > 3);
}

QTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
