#pragma once

#include <QString>
#include <optional>

namespace vantora {

// Who is logged into which company: a small file in the user's configuration folder
// (GenericConfigLocation/VantoraBooks/login), readable by the user alone. It holds no password.
struct LoginRecord
{
    QString database; // absolute path of the company database
    QString user;

    static QString filePath();
    // The record, or nullopt when nobody is logged in. A damaged record fails.
    static std::optional<LoginRecord> read();
    // The same, from the record file at path (a filePath() taken earlier).
    static std::optional<LoginRecord> read(const QString &path);
    // Writes the record atomically with mode 0600.
    void write() const;
    // Ends the login; true when a record was removed.
    static bool remove();
};

} // namespace vantora
