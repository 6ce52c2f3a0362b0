#pragma once

#include <QStringList>
#include <QTextStream>

namespace vantora::tool {

// Exit codes of vantora-books.
enum ExitCode { Ok = 0, Failed = 1, UsageError = 2 };

QString usageText();

// Runs one command line (without the program name); output goes to out, errors to err.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace vantora::tool
