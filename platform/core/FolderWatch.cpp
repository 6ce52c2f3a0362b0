/*
 * Answers whether a folder may have changed by draining a non-blocking inotify queue. A look sets
 * the watch if none stands, empties the queue, and says yes when the watch is new, an event was
 * read or the periodic full look is due.
 */
#include "platform/core/FolderWatch.h"

#include <QFile>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

timespec coarseNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return t;
}

} // namespace

FolderWatch::FolderWatch(const QString &folder)
    : m_folder(QFile::encodeName(folder)), m_queue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderWatch::~FolderWatch()
{
    if (m_queue >= 0)
        ::close(m_queue);
}

bool FolderWatch::watch()
{
    if (m_queue < 0)
        return false;
    if (m_watch < 0)
        m_watch = inotify_add_watch(m_queue, m_folder.constData(), kEvents);
    return m_watch >= 0;
}

// Reads every queued event; true when there was none.
bool FolderWatch::drained()
{
    bool quiet = true;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_queue, buffer, sizeof buffer);
        // An empty non-blocking queue makes read fail at once, which ends the loop.
        if (got <= 0)
            break;
        quiet = false;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // The folder itself went: watch it again (or its successor) at the next look.
            if (event->wd == m_watch &&
                (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                // With IN_IGNORED the kernel has already removed the watch; a moved folder would
                // otherwise stay watched under its old descriptor.
                if (!(event->mask & IN_IGNORED))
                    inotify_rm_watch(m_queue, m_watch);
                m_watch = -1;
            }
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return quiet;
}

bool FolderWatch::mayHaveChanged()
{
    // Noted before watch() can set one: whatever happened ahead of a new watch left no event, so
    // that look must answer true.
    const bool watched = m_watch >= 0;
    if (!watch())
        return true;
    const bool quiet = drained();
    if (!watched || !quiet)
        return true;
    const timespec now = coarseNow();
    // Whole seconds are compared, so going from 5.9 to 6.0 already counts as one.
    if (now.tv_sec - m_lastFullLook.tv_sec >= 1) {
        m_lastFullLook = now;
        return true;
    }
    return false;
}

} // namespace plat
