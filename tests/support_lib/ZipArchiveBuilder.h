#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// Writes ZIP archives for tests, byte by byte, so that tests control every field an extractor
// reads: stored, deflated and LZMA (method 14) entries, any method number, raw name bytes (code
// page 437), the UTF-8 flag, the Unicode path extra field (0x7075), symbolic-link entries and a
// damaged CRC-32. saveWithLibzip() writes the stored and deflated entries through libzip instead,
// as a second, independent writer.
//
//   ZipArchiveBuilder zip;
//   zip.addDeflated("a.xml", packet).addLzma("docs/b.xml", other);
//   QVERIFY(zip.save(dir.filePath("in.zip")));
class ZipArchiveBuilder
{
public:
    enum Method : quint16 { Stored = 0, Deflated = 8, Lzma = 14 };

    struct Entry
    {
        QByteArray name;            // the name field's bytes, exactly as stored
        QByteArray data;            // the uncompressed content
        quint16 method = Stored;    // 0, 8 and 14 are compressed; any other number stores data
        quint16 flags = 0;          // general-purpose flags; bit 1 is set for LZMA end markers
        QByteArray extra;           // extra fields, in the local and the central header
        quint16 versionMadeBy = 20; // high byte: host system (3 = Unix)
        quint32 externalAttributes = 0;
        bool damageCrc = false;    // store a CRC-32 that does not match the data
        bool lzmaEndMarker = true; // method 14: end the stream with a marker (flag bit 1)
        qint64 declaredSize = -1;  // >= 0: claim this uncompressed size instead of the real one
        QByteArray rawCompressed;  // not empty: written as the compressed data, unchecked
    };

    ZipArchiveBuilder &add(const Entry &entry);
    ZipArchiveBuilder &addStored(const QString &name, const QByteArray &data);
    ZipArchiveBuilder &addDeflated(const QString &name, const QByteArray &data);
    ZipArchiveBuilder &addLzma(const QString &name, const QByteArray &data, bool endMarker = true);
    // Any method number; the data is stored as it is under that number.
    ZipArchiveBuilder &addWithMethod(const QString &name, const QByteArray &data, quint16 method);
    ZipArchiveBuilder &addFolder(const QString &name); // name ends with "/"
    // A name marked as UTF-8 (flag bit 11).
    ZipArchiveBuilder &addUtf8(const QString &name, const QByteArray &data);
    // A name without the UTF-8 flag, stored in code page 437.
    ZipArchiveBuilder &addCp437(const QString &name, const QByteArray &data);
    // storedName in the name field, the Unicode name in a 0x7075 extra field; with a wrong CRC
    // the extra field does not match the stored name.
    ZipArchiveBuilder &addWithUnicodePath(const QByteArray &storedName, const QString &unicodeName,
                                          const QByteArray &data, bool matchingCrc = true);
    // A Unix symbolic link whose content is the link target.
    ZipArchiveBuilder &addSymlink(const QString &name, const QString &target);

    const QList<Entry> &entries() const { return m_entries; }

    QByteArray toBytes() const;
    bool save(const QString &path) const;
    // Writes the entries through libzip; only stored and deflated entries with plain names.
    bool saveWithLibzip(const QString &path) const;

    // A 0x7075 extra field naming the entry in Unicode, tied by CRC-32 to the stored name.
    static QByteArray unicodePathField(const QByteArray &storedName, const QString &unicodeName,
                                       bool matchingCrc = true);
    static QByteArray toCp437(const QString &text); // '?' for what code page 437 lacks
    static QByteArray deflateRaw(const QByteArray &data);
    // The method 14 payload: version, properties size, properties, raw LZMA stream.
    static QByteArray lzmaPayload(const QByteArray &data, bool endMarker);
    static quint32 crc32Of(const QByteArray &data);

private:
    QList<Entry> m_entries;
};

Q_DECLARE_METATYPE(ZipArchiveBuilder::Entry)
