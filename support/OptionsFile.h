#pragma once

#include "platform/core/Variant.h"

#include <QString>

namespace plat {
class ClientDataSet;
}

// The options file: a data packet with one row per option (SEQ, TYPE, DESCRIPTION, CONTENT), keys
// matched without regard to the case of a-z, values kept as text in the ANSI code page. Every call
// loads the whole file anew; nothing is cached.

// The CONTENT of the first row whose key matches, as text; the empty text when none matches. The
// file is only read. A missing file fails with the file-open error.
void ReadOptionValue(const QString &fileName, const QString &key, plat::Variant &value);
// Sets the CONTENT of the first matching row (its SEQ, TYPE and key stay), or appends a row with
// the smallest free SEQ, the given type and the key as written; then rewrites the whole file.
void WriteOptionValue(const QString &fileName, const QString &key, const plat::Variant &value,
                      const QString &type);

// Merges the change log and saves the rows as an indented data packet. A blank file name stands for
// the executable's path without its extension ("<executable>.xml" when it has none, so the program
// file itself is never replaced).
void SaveDataSetAsXML(plat::ClientDataSet &ds, const QString &fileName);
// Saves an XML text indented by two blanks per level, as UTF-8. The file is replaced only once the
// new one is complete: a failed or interrupted save leaves the old file as it was.
void SaveFormattedXML(const QString &xml, const QString &fileName);

// The field's value for every record, each followed by CR LF; a record without a value (Null) fails
// with the variant-conversion error. Leaves the dataset at its end.
QString GetFieldValuesText(plat::ClientDataSet &ds, const QString &fieldName);
// The smallest integer from 1 to 99999 that no record holds in the field; the value stays as passed
// when every number is taken.
void GetNextFreeNumber(plat::ClientDataSet &ds, const QString &fieldName, plat::Variant &value);

// True when a new file can be created in "Common/" beside the executable (whatever the current
// folder) and the options file there can be read and written back; never raises.
bool CheckCommonFolderWritable(const QString &optionsFileName);
// Key of the entry that the write test reads and writes back.
QString FolderWriteCheckKey();
