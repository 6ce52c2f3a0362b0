#include "shell/ActionRunner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>

namespace {

// The screen cursor is one value: no override cursor stands for the default cursor.
bool screenCursorIsDefault()
{
    return QGuiApplication::overrideCursor() == nullptr;
}

void setScreenCursor(const QCursor &cursor)
{
    if (screenCursorIsDefault())
        QGuiApplication::setOverrideCursor(cursor);
    else
        QGuiApplication::changeOverrideCursor(cursor);
}

void setScreenCursorToDefault()
{
    while (!screenCursorIsDefault())
        QGuiApplication::restoreOverrideCursor();
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

ActionRunner::ActionRunner(QCursor waitCursor, StatusWriter writeStatus)
    : m_waitCursor(std::move(waitCursor)), m_writeStatus(std::move(writeStatus))
{
}

void ActionRunner::Run(const std::function<void()> &aMethod) const
{
    QElapsedTimer started;
    started.start();
    const bool wasDefault = screenCursorIsDefault();
    setScreenCursor(m_waitCursor);

    const auto finish = [&] {
        const QCursor *current = QGuiApplication::overrideCursor();
        if (wasDefault && current && *current == m_waitCursor)
            setScreenCursorToDefault();
        m_writeStatus(ElapsedTimeMessage(started.elapsed(), SystemTimeSeparator()));
    };
    try {
        aMethod();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QString ActionRunner::ElapsedTimeMessage(qint64 milliseconds, const QString &timeSeparator)
{
    // A time of day: hours wrap at a day, as the elapsed part of a date-time difference does.
    const qint64 hours = (milliseconds / 3600000) % 24;
    const qint64 minutes = (milliseconds / 60000) % 60;
    const qint64 seconds = (milliseconds / 1000) % 60;
    const qint64 millis = milliseconds % 1000;
    const QString time = twoDigits(hours) + timeSeparator + twoDigits(minutes) + timeSeparator +
                         twoDigits(seconds) + timeSeparator +
                         QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
    return QStringLiteral("[Elapsed Time: %1 ]").arg(time);
}

QString ActionRunner::SystemTimeSeparator()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    }
    return QStringLiteral(":");
}
