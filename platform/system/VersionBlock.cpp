/*
 * Writes and reads named text values held between two byte markers. EncodeVersionBlock lays out
 * begin marker, pairs and end marker; ReadVersionInfo searches a file for that layout and hands
 * the bytes in between to decodePayload. A candidate that does not decode is passed over and the
 * search goes on, so stray marker bytes do not end it.
 */
#include "platform/system/VersionBlock.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace plat {

namespace {

// The markers are kept reversed here so that a program reading version blocks does not itself
// look as if it carried one.
QByteArray reversed(const char *text)
{
    QByteArray bytes(text);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

const QByteArray &beginMarker()
{
    static const QByteArray marker = reversed(">>NIGEB-OFNINOISREV-QV<<");
    return marker;
}

const QByteArray &endMarker()
{
    static const QByteArray marker = reversed(">>DNE-OFNINOISREV-QV<<");
    return marker;
}

constexpr qsizetype kChunkSize = 64 * 1024;
// Largest payload accepted between the markers; it also bounds how far a begin marker without an
// end makes the reader look ahead.
constexpr qsizetype kMaxPayload = 16 * 1024;

// The payload is a run of "name\0value\0" pairs in UTF-8.
std::optional<VersionInfo> decodePayload(const QByteArray &payload)
{
    if (payload.isEmpty() || !payload.endsWith('\0'))
        return std::nullopt;
    // The last terminator is dropped first, as split would otherwise add an empty part: "a\0b\0"
    // must give two parts, not three. An odd count means a name without its value.
    const QList<QByteArray> parts = payload.chopped(1).split('\0');
    if (parts.size() % 2 != 0)
        return std::nullopt;
    VersionInfo::Values values;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // New decoders for each pair, so an error or a partial character cannot carry over from
        // the one before.
        QStringDecoder name(QStringDecoder::Utf8);
        QStringDecoder value(QStringDecoder::Utf8);
        const QString nameText = name(parts[i]);
        const QString valueText = value(parts[i + 1]);
        if (nameText.isEmpty() || name.hasError() || value.hasError())
            return std::nullopt;
        values.append({nameText, valueText});
    }
    return VersionInfo(values);
}

} // namespace

std::optional<QString> VersionInfo::Query(const QString &path) const
{
    // With duplicate names the first one stored wins.
    for (const auto &[name, value] : m_values) {
        if (name.compare(path, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<VersionInfo> ReadVersionInfo(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;

    const QByteArray &begin = beginMarker();
    const QByteArray &end = endMarker();
    QByteArray window;
    while (true) {
        const QByteArray chunk = file.read(kChunkSize);
        // End of file and a failed read both arrive as an empty chunk, and both mean no block was
        // found.
        if (chunk.isEmpty())
            return std::nullopt;
        window += chunk;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = window.indexOf(begin, from);
            if (at < 0)
                break;
            const qsizetype payloadStart = at + begin.size();
            qsizetype endAt = window.indexOf(end, payloadStart);
            // A block may straddle chunks: read on, but never more than one block's worth.
            while (endAt < 0 && window.size() - payloadStart < kMaxPayload + end.size()) {
                const QByteArray more = file.read(kChunkSize);
                if (more.isEmpty())
                    break;
                window += more;
                endAt = window.indexOf(end, payloadStart);
            }
            // The limit is checked again because the window grows by whole chunks and may hold an
            // end marker that lies too far away.
            if (endAt >= 0 && endAt - payloadStart <= kMaxPayload) {
                if (auto info = decodePayload(window.mid(payloadStart, endAt - payloadStart)))
                    return info;
            }
            // Go on one byte after the rejected begin marker, so a real block inside the skipped
            // stretch is still found.
            from = at + 1;
        }
        // Keep only what could be the start of a marker cut by the chunk boundary.
        window = window.right(begin.size() - 1);
    }
}

// To be read back, names must not be empty, neither names nor values may contain a NUL, and the
// pairs together must stay within kMaxPayload.
QByteArray EncodeVersionBlock(const VersionInfo::Values &values)
{
    QByteArray block = beginMarker();
    for (const auto &[name, value] : values) {
        block += name.toUtf8();
        block += '\0';
        block += value.toUtf8();
        block += '\0';
    }
    block += endMarker();
    return block;
}

} // namespace plat
