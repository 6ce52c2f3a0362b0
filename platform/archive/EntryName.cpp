/*
 * Turns an entry name into folder steps and a file name by cutting it at separators and resolving
 * "." and ".." on a list, without touching the disk.
 */
#include "platform/archive/EntryName.h"

namespace plat {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool startsWithDrive(const QByteArray &name)
{
    if (name.size() < 2 || name.at(1) != ':')
        return false;
    const char c = name.at(0);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<EntryPath> refuse(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<EntryPath> ParseEntryName(const QByteArray &name, QString *reason)
{
    if (name.isEmpty())
        return refuse(reason, QStringLiteral("the entry has no name"));
    if (isSeparator(name.front()))
        return refuse(reason, QStringLiteral("the name is an absolute path"));
    if (startsWithDrive(name))
        return refuse(reason, QStringLiteral("the name starts with a drive"));

    EntryPath path;
    qsizetype start = 0;
    bool lastStepIsFile = false;
    // Running to i == size treats the end of the name like a separator, so the last step needs no
    // code of its own.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name.at(i)))
            continue;
        const QByteArray step = name.mid(start, i - start);
        start = i + 1;
        lastStepIsFile = false;
        if (step.isEmpty() || step == ".")
            continue;
        // With "a/../b.txt" the ".." takes "a" back and b.txt lands in the target itself; in
        // "../b.txt" there is nothing to take back.
        if (step == "..") {
            if (path.folders.isEmpty())
                return refuse(reason, QStringLiteral("the name leads out of the target folder"));
            path.folders.removeLast();
            continue;
        }
        path.folders.append(step);
        // True just for a step ended by the end of the name: "a/b" names the file b, "a/b/" the
        // folder b.
        lastStepIsFile = i == name.size();
    }

    if (lastStepIsFile) {
        path.fileName = path.folders.takeLast();
    } else if (!isSeparator(name.back())) {
        // "a/.." or "." without a closing separator: neither a file nor a folder entry.
        return refuse(reason, QStringLiteral("the name does not name a file"));
    }
    return path;
}

} // namespace plat
