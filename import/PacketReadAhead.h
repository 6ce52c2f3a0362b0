#pragma once

#include "platform/dataset/PacketFile.h"

#include <QStringList>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Reads and parses the packet files of a load on worker threads, a bounded number ahead of the
// loading, which takes them one after the other in the order given. Reading is all the workers
// do: no table, no window, no file is touched but the ones read.
class PacketReadAhead
{
public:
    explicit PacketReadAhead(QStringList paths);
    // Stops the workers; files read ahead and not taken are dropped.
    ~PacketReadAhead();
    PacketReadAhead(const PacketReadAhead &) = delete;
    PacketReadAhead &operator=(const PacketReadAhead &) = delete;

    // The next file in the order given, waiting for it when it is not read yet; nullopt after
    // the last.
    std::optional<plat::PacketFile> Next();

private:
    void work();
    void stop();

    const QStringList m_paths;
    std::vector<std::optional<plat::PacketFile>> m_read; // by position, until taken
    std::size_t m_claimed = 0;                           // files given to a worker so far
    std::size_t m_taken = 0;                             // files taken by the loading
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_ready; // a file was read: the loading may be waiting for it
    std::condition_variable m_room;  // the workers may read on
    std::vector<std::thread> m_workers;
};
