#include "platform/system/ApplicationPaths.h"
#include "platform/system/VersionBlock.h"
#include "support/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void builtExecutablesShowTheirVersion();
    void fileVersionTextGivesFourNumbers_data();
    void fileVersionTextGivesFourNumbers();
    void filesWithoutVersionGiveZeros_data();
    void filesWithoutVersionGiveZeros();
    void versionInfoString_data();
    void versionInfoString();
    void emptyFileNameStandsForTheExecutable();

private:
    QTemporaryDir m_dir;
};

namespace {

QString writeBlock(const QString &path, const plat::VersionInfo::Values &values)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(1000, '\x7f') + plat::EncodeVersionBlock(values) + QByteArray(10, '\0'));
    return path;
}

} // namespace

void TestVersionInfo::cleanup()
{
    plat::SetApplicationFilePathForTesting(QString());
}

void TestVersionInfo::builtExecutablesShowTheirVersion()
{
#ifdef VQ_PROBE_PATH
    QCOMPARE(GetVersionText(QStringLiteral(VQ_PROBE_PATH)), QStringLiteral("Version 5.2.1 (8)"));
    int major = -1, minor = -1, release = -1, build = -1;
    GetFileVersionNumbers(QStringLiteral(VQ_PROBE_PATH), major, minor, release, build);
    QCOMPARE(QList<int>({major, minor, release, build}), QList<int>({5, 2, 1, 8}));
#else
    QSKIP("the version probe is not part of this build");
#endif
#ifdef VQ_PROGRAM_PATH
    const QStringList parts = QStringLiteral(VQ_PROGRAM_VERSION).split(u'.');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(GetVersionText(QStringLiteral(VQ_PROGRAM_PATH)),
             QStringLiteral("Version %1.%2.%3 (%4)").arg(parts[0], parts[1], parts[2], parts[3]));
    QCOMPARE(GetVersionInfoString(QStringLiteral("FileVersion"), QStringLiteral(VQ_PROGRAM_PATH)),
             QStringLiteral(VQ_PROGRAM_VERSION));
    QCOMPARE(GetVersionInfoString(QStringLiteral("ProductName"), QStringLiteral(VQ_PROGRAM_PATH)),
             QStringLiteral("Vantora Quarn Import V5"));
#endif
}

void TestVersionInfo::fileVersionTextGivesFourNumbers_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("four parts") << "5.2.1.8" << QList<int>{5, 2, 1, 8} << "Version 5.2.1 (8)";
    QTest::newRow("large build") << "10.0.19041.1" << QList<int>{10, 0, 19041, 1}
                                 << "Version 10.0.19041 (1)";
    QTest::newRow("build keeps what follows the third dot")
        << "1.2.3.4.5" << QList<int>{1, 2, 3, 4} << "Version 1.2.3 (4)";
    QTest::newRow("leading digits only")
        << "5x.2b.1.8 beta" << QList<int>{5, 2, 1, 8} << "Version 5.2.1 (8)";
    QTest::newRow("parts without digits")
        << "a.b.c.d" << QList<int>{0, 0, 0, 0} << "Version 0.0.0 (0)";
    QTest::newRow("empty parts") << "..." << QList<int>{0, 0, 0, 0} << "Version 0.0.0 (0)";
    QTest::newRow("two parts") << "3.7" << QList<int>{3, 7, 0, 0} << "Version 3.7.0 (0)";
    QTest::newRow("empty text") << "" << QList<int>{0, 0, 0, 0} << "Version 0.0.0 (0)";
}

void TestVersionInfo::fileVersionTextGivesFourNumbers()
{
    QFETCH(QString, fileVersion);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    const QString path =
        writeBlock(m_dir.filePath(QStringLiteral("app")),
                   {{QStringLiteral("StringFileInfo\\040904E4\\FileVersion"), fileVersion}});
    int major = -1, minor = -1, release = -1, build = -1;
    GetFileVersionNumbers(path, major, minor, release, build);
    QCOMPARE(QList<int>({major, minor, release, build}), numbers);
    QCOMPARE(GetVersionText(path), text);
}

void TestVersionInfo::filesWithoutVersionGiveZeros_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("file without block") << "plain";
    QTest::newRow("block without the 0409/04E4 strings") << "otherLanguage";
    QTest::newRow("this test program") << "self";
}

void TestVersionInfo::filesWithoutVersionGiveZeros()
{
    QFETCH(QString, kind);
    QString path = m_dir.filePath(kind);
    if (kind == QLatin1String("plain")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'q'));
    } else if (kind == QLatin1String("otherLanguage")) {
        writeBlock(path, {{QStringLiteral("StringFileInfo\\040704B0\\FileVersion"),
                           QStringLiteral("5.2.1.8")}});
    } else if (kind == QLatin1String("self")) {
        path = QCoreApplication::applicationFilePath();
    }
    int major = -1, minor = -1, release = -1, build = -1;
    GetFileVersionNumbers(path, major, minor, release, build);
    QCOMPARE(QList<int>({major, minor, release, build}), QList<int>({0, 0, 0, 0}));
    QCOMPARE(GetVersionText(path), QStringLiteral("Version 0.0.0 (0)"));
    QCOMPARE(GetVersionInfoString(QStringLiteral("FileVersion"), path), QString());
}

void TestVersionInfo::versionInfoString_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("product name") << "ProductName"
                                  << "Sample Product";
    QTest::newRow("name in other case") << "productname"
                                        << "Sample Product";
    QTest::newRow("company") << "CompanyName"
                             << "Brenhold";
    QTest::newRow("value the block lacks") << "Comments"
                                           << "";
    QTest::newRow("empty name") << ""
                                << "";
}

void TestVersionInfo::versionInfoString()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString prefix = QStringLiteral("StringFileInfo\\040904E4\\");
    const QString path = writeBlock(m_dir.filePath(QStringLiteral("strings")),
                                    {{prefix + "ProductName", "Sample Product"},
                                     {prefix + "CompanyName", "Brenhold"},
                                     {QStringLiteral("StringFileInfo\\040704B0\\Comments"), "x"}});
    QCOMPARE(GetVersionInfoString(name, path), expected);
}

void TestVersionInfo::emptyFileNameStandsForTheExecutable()
{
    const QString prefix = QStringLiteral("StringFileInfo\\040904E4\\");
    const QString path = writeBlock(m_dir.filePath(QStringLiteral("Import")),
                                    {{prefix + "ProductName", "Import Tool"}});
    QCOMPARE(GetVersionInfoString(QStringLiteral("ProductName"), QString()), QString());
    plat::SetApplicationFilePathForTesting(path);
    QCOMPARE(GetVersionInfoString(QStringLiteral("ProductName"), QString()),
             QStringLiteral("Import Tool"));
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
