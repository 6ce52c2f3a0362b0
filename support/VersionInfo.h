#pragma once

#include <QString>

// The four numbers of the file's "FileVersion" value; all 0 when the file does not exist or has no
// version information.
void GetFileVersionNumbers(const QString &fileName, int &major, int &minor, int &release,
                           int &build);

// "Version MAJOR.MINOR.RELEASE (BUILD)"; "Version 0.0.0 (0)" for a file without version
// information.
QString GetVersionText(const QString &fileName);

// The version string value of that name (e.g. "ProductName"); the empty text when the file has no
// version information or no such value. An empty file name stands for the executable.
QString GetVersionInfoString(const QString &valueName, const QString &fileName);
