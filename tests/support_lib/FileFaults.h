#pragma once

#include <linux/capability.h>
#include <sys/resource.h>

// Faults of the file system for the tests, undone when the object goes.

// Writes past the limit fail as they would on a full disk (EFBIG, SIGXFSZ ignored) instead of
// killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// The super-user passes file permissions through capabilities. With them out of the effective set
// (still permitted, so they come back) a read-only folder or file binds it like anyone else; for
// other users nothing changes.
class PermissionsBind
{
public:
    PermissionsBind();
    ~PermissionsBind();
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};
