#pragma once

#include <QString>
#include <exception>
#include <memory>

namespace plat {

namespace detail {
struct Store;
}

// A packet file read and parsed ahead of its loading, on any thread: many files are read at once
// while one table after another loads them (ClientDataSet::LoadFromFile). It holds the rows, or
// the failure that LoadFromFile raises in its place.
class PacketFile
{
public:
    // Reads the file as LoadFromFile does for a table without field definitions.
    static PacketFile Read(const QString &fileName);

    PacketFile();
    PacketFile(PacketFile &&) noexcept;
    PacketFile &operator=(PacketFile &&) noexcept;
    ~PacketFile();

    const QString &FileName() const { return m_fileName; }

private:
    friend class ClientDataSet;
    QString m_fileName;
    std::unique_ptr<detail::Store> m_store;
    std::exception_ptr m_error;
    bool m_opened = false; // the file could be read: a failure is the packet's own
};

} // namespace plat
