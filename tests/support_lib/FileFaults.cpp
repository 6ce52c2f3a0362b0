/*
 * Narrows a limit or privilege of the running process and restores the saved state on destruction,
 * so overlapping objects must go in reverse order.
 */
#include "FileFaults.h"

#include <QtGlobal>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        qFatal("cannot read the file-size limit");
    // Ignored before the limit drops, so that no write in between can raise a deadly signal.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_saved;
    // Only the soft limit moves; lowering the hard one could not be undone without privilege.
    limited.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
        qFatal("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
}

PermissionsBind::PermissionsBind()
{
    if (syscall(SYS_capget, &m_header, m_saved) != 0)
        qFatal("cannot read the capabilities");
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
    if (syscall(SYS_capset, &m_header, reduced) != 0)
        qFatal("cannot drop the capabilities");
}

PermissionsBind::~PermissionsBind()
{
    syscall(SYS_capset, &m_header, m_saved);
}
