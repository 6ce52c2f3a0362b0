#pragma once

#include <QString>

namespace plat {
class ClientDataSet;
}

// The floor of Post: the same documents inserted straight into a copy of the company database,
// one transaction each, in WAL mode at SQLite's default sync setting as the server uses it. Every
// field of the window's rows whose name is a column of the document tables is stored, through
// one prepared statement per table. Returns the time in nanoseconds, -1 on a failure (printed).
qint64 timeRawInserts(const QString &companyDatabase, const QString &copyPath,
                      const QString &docTable, plat::ClientDataSet &master,
                      plat::ClientDataSet &lines);

// The same in a child process: the program's memory holds nothing of SQLite's, and its datasets
// stay where they were.
qint64 timeRawInsertsApart(const QString &companyDatabase, const QString &copyPath,
                           const QString &docTable, plat::ClientDataSet &master,
                           plat::ClientDataSet &lines);
