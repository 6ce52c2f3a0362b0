/*
 * Turns failure details into exception messages; the file errors merge name and reason into one
 * sentence for the base to store.
 */
#include "platform/core/Exceptions.h"

namespace plat {

// The UTF-8 copy lives as long as the exception, so the pointer from what() stays valid.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

DatasetError::DatasetError(QString message, int errorCode)
    : Exception(std::move(message)), m_errorCode(errorCode)
{
}

FileOpenError::FileOpenError(const QString &fileName, const QString &reason)
    : Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason))
{
}

FileWriteError::FileWriteError(const QString &fileName, const QString &reason)
    : Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason))
{
}

} // namespace plat
