#pragma once

#include <QString>

// An import archive of purchase invoices as a supplier's system exports them, large enough to
// time a whole import: one deflated document packet per document, each with a header of 55
// fields and ten lines of 38 fields. Every code is one the demo company holds and every number
// is new to it, so each document passes verification and is posted. The lines carry the
// exporter's sales tax codes (SR, SV, ZR), which Change maps through the tax map.
struct LargeArchive
{
    QString path;
    int documents = 0;
    qint64 uncompressedBytes = 0;
    qint64 compressedBytes = 0;
};

LargeArchive writeLargeArchive(const QString &path, int documents, int linesPerDocument = 10);
