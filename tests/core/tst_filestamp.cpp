#include "platform/core/FileStamp.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Change { InPlaceSameSize, ReplacedSameSize, OldTimesPutBack, Grown, Removed };

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

Q_DECLARE_METATYPE(Change)

// Whether a file is still exactly as it was when it was read.
class TestFileStamp : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath("ProjectOptions");
        write(m_path, "first map");
    }

    void untouchedFileIsUnchanged()
    {
        plat::FileStamp stamp;
        stamp.take(m_path);
        QVERIFY(stamp.unchanged(m_path));
        QVERIFY(stamp.unchanged(m_path));
    }

    void everyChangeShows_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("rewritten in place at once, same size") << Change::InPlaceSameSize;
        QTest::newRow("replaced by another file, same size") << Change::ReplacedSameSize;
        QTest::newRow("rewritten with its old time put back") << Change::OldTimesPutBack;
        QTest::newRow("grown") << Change::Grown;
        QTest::newRow("removed") << Change::Removed;
    }
    void everyChangeShows()
    {
        QFETCH(Change, change);
        plat::FileStamp stamp;
        const QDateTime modified = QFileInfo(m_path).lastModified();
        stamp.take(m_path);
        switch (change) {
        case Change::InPlaceSameSize:
            write(m_path, "other map");
            break;
        case Change::ReplacedSameSize: {
            const QString next = m_dir->filePath("next");
            write(next, "other map");
            QVERIFY(QFile::remove(m_path));
            QVERIFY(QFile::rename(next, m_path));
            break;
        }
        case Change::OldTimesPutBack: {
            write(m_path, "other map");
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            break;
        }
        case Change::Grown:
            write(m_path, "first map, longer");
            break;
        case Change::Removed:
            QVERIFY(QFile::remove(m_path));
            break;
        }
        QVERIFY(!stamp.unchanged(m_path));
    }

    void nothingTakenOrAnotherFile()
    {
        plat::FileStamp stamp;
        QVERIFY(!stamp.unchanged(m_path));
        const QString other = m_dir->filePath("other");
        write(other, "first map");
        stamp.take(m_path);
        QVERIFY(!stamp.unchanged(other));
        stamp.clear();
        QVERIFY(!stamp.unchanged(m_path));
        // a file that cannot be examined is never unchanged
        stamp.take(m_dir->filePath("missing"));
        QVERIFY(!stamp.unchanged(m_dir->filePath("missing")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestFileStamp)
#include "tst_filestamp.moc"
