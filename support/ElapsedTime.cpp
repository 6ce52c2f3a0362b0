/*
 * Turns a millisecond count into fixed-width clock text and wraps it in the bracketed suffix; an
 * invalid timer gives zeros.
 */
#include "support/ElapsedTime.h"

QString FormatElapsedTime(qint64 milliseconds)
{
    constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
    // Negative input becomes 0 and whole days drop out: 90061001 leaves 3661001, which prints as
    // 01:01:01:001.
    qint64 rest = milliseconds < 0 ? 0 : milliseconds % msPerDay;
    const qint64 ms = rest % 1000;
    rest /= 1000;
    const qint64 seconds = rest % 60;
    rest /= 60;
    const qint64 minutes = rest % 60;
    const qint64 hours = rest / 60;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString GetElapsedTimeText(const QElapsedTimer &actionStart)
{
    const qint64 elapsed = actionStart.isValid() ? actionStart.elapsed() : 0;
    return QStringLiteral(" [Elapsed Time: %1]").arg(FormatElapsedTime(elapsed));
}
