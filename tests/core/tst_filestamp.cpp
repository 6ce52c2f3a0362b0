#include "platform/core/FileStamp.h"
#include "platform/core/WatchedFileStamp.h"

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
        // a look in between: the file is compared again after a comparison that found it equal
        QTest::addColumn<bool>("lookFirst");
        for (const bool lookFirst : {false, true}) {
            const char *suffix = lookFirst ? ", after a look" : "";
            QTest::addRow("rewritten in place at once, same size%s", suffix)
                << Change::InPlaceSameSize << lookFirst;
            QTest::addRow("replaced by another file, same size%s", suffix)
                << Change::ReplacedSameSize << lookFirst;
            QTest::addRow("rewritten with its old time put back%s", suffix)
                << Change::OldTimesPutBack << lookFirst;
            QTest::addRow("grown%s", suffix) << Change::Grown << lookFirst;
            QTest::addRow("removed%s", suffix) << Change::Removed << lookFirst;
        }
    }
    void everyChangeShows()
    {
        QFETCH(Change, change);
        QFETCH(bool, lookFirst);
        plat::FileStamp taken;
        const QDateTime modified = QFileInfo(m_path).lastModified();
        taken.take(m_path);
        if (lookFirst)
            QVERIFY(taken.unchanged(m_path));
        // A stamp handed on keeps what it took.
        plat::FileStamp stamp = std::move(taken);
        QVERIFY(!taken.taken());
        makeChange(change, modified);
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

    // With its folder watched, the stamp sees the same changes, the first look after the change
    // included, and a look at another file of the same quiet folder finds nothing taken.
    void watchedStampSeesEveryChange_data() { everyChangeShows_data(); }
    void watchedStampSeesEveryChange()
    {
        QFETCH(Change, change);
        QFETCH(bool, lookFirst);
        plat::WatchedFileStamp stamp;
        const QDateTime modified = QFileInfo(m_path).lastModified();
        stamp.take(m_path);
        QVERIFY(stamp.unchanged(m_path));
        if (lookFirst)
            QVERIFY(stamp.unchanged(m_path));
        makeChange(change, modified);
        QVERIFY(!stamp.unchanged(m_path));
    }

    void watchedStampOfNothingOrAnotherFile()
    {
        plat::WatchedFileStamp stamp;
        QVERIFY(!stamp.unchanged(m_path));
        const QString other = m_dir->filePath("other");
        write(other, "first map");
        stamp.take(m_path);
        QVERIFY(stamp.unchanged(m_path));
        QVERIFY(!stamp.unchanged(other));
        stamp.clear();
        QVERIFY(!stamp.unchanged(m_path));
        // a file in another folder is watched there
        QTemporaryDir elsewhere;
        const QString moved = elsewhere.filePath("ProjectOptions");
        write(moved, "first map");
        stamp.take(moved);
        QVERIFY(stamp.unchanged(moved));
        write(moved, "other map");
        QVERIFY(!stamp.unchanged(moved));
    }

private:
    // Changes the file as a change of the kind given would, its time before the change known.
    void makeChange(Change change, const QDateTime &modified)
    {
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
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestFileStamp)
#include "tst_filestamp.moc"
