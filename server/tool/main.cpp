/*
 * Connects the command runner to the process's arguments and standard streams, and returns its
 * exit code.
 */
#include "server/tool/Commands.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = vantora::tool::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
