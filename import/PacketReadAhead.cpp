/*
 * Reads packet files in parallel and still hands them out in list order. Each worker claims the
 * next position under m_mutex, reads that file with the lock released and stores it in the slot of
 * that position, so reads may finish in any order. Next() waits for the slot at m_taken and must
 * be called from one thread, since it checks m_taken before locking.
 */
#include "import/PacketReadAhead.h"

#include <algorithm>

namespace {

// Enough to keep the loading fed; the files read ahead are all that is held meanwhile.
constexpr std::size_t MaxAhead = 32;
// The workers rest until the loading has taken half of what was read ahead: woken once for
// many files, not for every file taken.
constexpr std::size_t RefillAt = MaxAhead / 2;
constexpr unsigned MaxWorkers = 3;

} // namespace

PacketReadAhead::PacketReadAhead(QStringList paths)
    : m_paths(std::move(paths)), m_read(std::size_t(m_paths.size()))
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto workers = std::size_t(std::min({MaxWorkers, cores, unsigned(m_paths.size())}));
    try {
        for (std::size_t i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a thread that is
        // not joined would end the program.
        stop();
        throw;
    }
}

PacketReadAhead::~PacketReadAhead()
{
    stop();
}

void PacketReadAhead::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_room.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void PacketReadAhead::work()
{
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [this] {
                return m_stopping || m_claimed >= m_read.size() || m_claimed < m_taken + MaxAhead;
            });
            if (m_stopping || m_claimed >= m_read.size())
                return;
            index = m_claimed++;
        }
        plat::PacketFile file = plat::PacketFile::Read(m_paths[qsizetype(index)]);
        {
            const std::lock_guard lock(m_mutex);
            m_read[index] = std::move(file);
        }
        m_ready.notify_one();
    }
}

std::optional<plat::PacketFile> PacketReadAhead::Next()
{
    if (m_taken >= m_read.size())
        return std::nullopt;
    std::optional<plat::PacketFile> file;
    bool refill = false;
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_read[m_taken].has_value(); });
        file = std::move(m_read[m_taken]);
        // A moved-from optional still counts as filled, so the slot is emptied explicitly.
        m_read[m_taken].reset();
        ++m_taken;
        // If the workers rest with 32 of 100 files claimed, the 16th take wakes them, because 32
        // <= 16 + 16.
        refill = m_claimed < m_read.size() && m_claimed <= m_taken + RefillAt;
    }
    if (refill)
        m_room.notify_all();
    return file;
}
