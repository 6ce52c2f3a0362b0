#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

// " [Elapsed Time: hh:nn:ss:zzz]" for the action that started when actionStart was started; the
// callers start the timer when the action begins and ask for the text when it ends. A timer that
// was never started counts as no time at all.
QString GetElapsedTimeText(const QElapsedTimer &actionStart);

// "hh:nn:ss:zzz" of a duration: hours of its time-of-day part (whole days are not shown), minutes
// and seconds with two digits each, milliseconds with three.
QString FormatElapsedTime(qint64 milliseconds);
