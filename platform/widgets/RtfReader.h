#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QTextDocument;

namespace plat {

// A small RTF reader for the program's own rich texts (the history shown in the about box):
// paragraphs (\par), line breaks (\line), tabs, bold, italic, underline, font size (\fs),
// \plain, \pard, characters written as \'hh (Windows-1252) and \uN (with the \ucN fallback
// skipped). Font, colour and style tables, document information and every \* destination are
// left out. Damaged input never fails: whatever can be read is shown.

// Replaces the document's content by the RTF text.
void ReadRtfInto(QTextDocument &document, const QByteArray &rtf);
// A new document holding the RTF text.
QTextDocument *ReadRtf(const QByteArray &rtf, QObject *parent = nullptr);
// Reads an RTF file into the document; FileOpenError when it cannot be opened or read.
void LoadRtfFile(QTextDocument &document, const QString &fileName);

} // namespace plat
