#pragma once

#include <QByteArray>
#include <QList>

// Document packets as an exporting company writes them: one header row of about 55 fields with
// a nested table of lines of about 38 fields each.
QList<QByteArray> makeDocumentPackets(int count, int linesPerDocument, unsigned seed);
