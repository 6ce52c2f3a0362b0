#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace plat {

// Base of every failure the platform layer raises. The message is what the user sees in the
// application's error box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Dataset failures: "Field 'X' not found", "Cannot perform this operation on a closed dataset",
// "Field 'X' must have a value", ...
class DatasetError : public Exception
{
public:
    explicit DatasetError(QString message, int errorCode = 0);
    int ErrorCode() const noexcept { return m_errorCode; }

private:
    int m_errorCode;
};

// A file that cannot be opened for reading or writing: Cannot open file "NAME". REASON
class FileOpenError : public Exception
{
public:
    FileOpenError(const QString &fileName, const QString &reason);
};

// A file whose new content cannot be written completely: Cannot write file "NAME". REASON
class FileWriteError : public Exception
{
public:
    FileWriteError(const QString &fileName, const QString &reason);
};

// A variant that cannot take the requested type, e.g. Null read as text where that is not allowed:
// Could not convert variant of type (Null) into type (String)
class VariantConversionError : public Exception
{
public:
    using Exception::Exception;
};

// A text that does not read as the requested number, date or time: '12x' is not a valid integer
// value
class ConversionError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace plat
