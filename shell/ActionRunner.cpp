#include "shell/ActionRunner.h"

#include "platform/widgets/Cursors.h"

#include <QElapsedTimer>
#include <QLocale>

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

ActionRunner::ActionRunner(StatusWriter writeStatus) : m_writeStatus(std::move(writeStatus)) {}

void ActionRunner::Run(const std::function<void()> &aMethod) const
{
    QElapsedTimer started;
    started.start();
    const bool wasDefault = plat::IsScreenCursorDefault();
    plat::SetScreenCursor(plat::SqlWaitCursor());

    const auto finish = [&] {
        // An inner call, or an action that set a cursor of its own, leaves the cursor alone.
        if (wasDefault && plat::IsSqlWaitCursorShown())
            plat::SetScreenCursorDefault();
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
