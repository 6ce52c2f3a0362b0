/*
 * Copies a date format run by run and widens an unquoted run of exactly two y: d/M/yy becomes
 * d/M/yyyy, while yyyy stays.
 */
#include "shell/WorkingDateFormat.h"

QString WholeYearDateFormat(const QString &format)
{
    QString result;
    bool quoted = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote flips the state twice and so leaves it unchanged.
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (!quoted && c == QLatin1Char('y') && run == 2)
            result += QStringLiteral("yyyy");
        else
            result += format.mid(i, run);
        i += run;
    }
    return result;
}
