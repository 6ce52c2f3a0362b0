/*
 * Reads and writes single options in a data packet file and saves datasets as indented XML. Each
 * read or write loads the file into a fresh dataset and filters it to the key. A write then edits
 * the first matching row or appends one, drops the filter and passes the whole dataset to
 * SaveDataSetAsXML, which hands its text on to SaveFormattedXML for indenting and storing. The
 * folder check runs this same read and write on the real options file.
 */
#include "support/OptionsFile.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/ApplicationPaths.h"
#include "support/FileContents.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <exception>

namespace {

const QString kSeq = QStringLiteral("SEQ");
const QString kType = QStringLiteral("TYPE");
const QString kDescription = QStringLiteral("DESCRIPTION");
const QString kContent = QStringLiteral("CONTENT");

// Blanks and control characters at both ends go.
QString trimBlanks(const QString &text)
{
    // The limit is the space character, so a no-break space (U+00A0) lies above it and stays.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Only a-z are upper-cased; every other character is compared as it is.
QString upperAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

// Builds a string literal for a filter expression. An apostrophe inside is doubled so that it
// cannot end the literal early: it's becomes 'it''s'.
QString quoted(const QString &text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// Loads the options file and shows only the rows of the key; the current row is the first of them.
void findOptionRow(plat::ClientDataSet &ds, const QString &fileName, const QString &key)
{
    ds.LoadFromFile(fileName);
    // The filter is still on when this returns. Callers look at IsEmpty() to learn whether the key
    // exists, and must call clearFilter before they need the other rows.
    ds.SetFilter(QStringLiteral("Upper(Description)=%1 ").arg(quoted(upperAsciiLetters(key))));
    ds.SetFiltered(true);
    ds.First();
}

void clearFilter(plat::ClientDataSet &ds)
{
    ds.SetFilter(QString());
    ds.SetFiltered(false);
}

QString executablePathWithoutExtension()
{
    const QFileInfo exe(plat::ApplicationFilePath());
    // Without an extension the stripped name would be the program file itself.
    if (exe.suffix().isEmpty())
        return exe.filePath() + QStringLiteral(".xml");
    // Only the last extension goes: "/opt/tool.v2.exe" gives "/opt/tool.v2".
    return exe.path() + u'/' + exe.completeBaseName();
}

// The reader's isStandaloneDocument() is false both for standalone="no" and for a declaration that
// leaves it out, so the declaration's own text is searched to tell the two apart.
bool declaresStandalone(const QString &xml)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml\\b([^?]*)\\?>"));
    const QRegularExpressionMatch match = declaration.match(xml);
    return match.hasMatch() && match.captured(1).contains(QLatin1String("standalone"));
}

} // namespace

QString FolderWriteCheckKey()
{
    return QStringLiteral("FolderWriteCheck");
}

void ReadOptionValue(const QString &fileName, const QString &key, plat::Variant &value)
{
    plat::ClientDataSet ds;
    findOptionRow(ds, fileName, key);
    // Stays empty when the filter leaves no row, so the caller's value is overwritten even then.
    QString text;
    if (!ds.IsEmpty())
        text = plat::fromAnsi(ds.FieldByName(kContent)->AsBytes());
    value = plat::Variant(text);
    clearFilter(ds);
}

void WriteOptionValue(const QString &fileName, const QString &key, const plat::Variant &value,
                      const QString &type)
{
    plat::ClientDataSet ds;
    findOptionRow(ds, fileName, key);
    const QByteArray content = plat::toAnsi(value.toText());
    if (ds.IsEmpty()) {
        // The filter must go before the numbering: GetNextFreeNumber sees just the rows shown, and
        // here the filter shows none, so it would find every number free and return 1 again.
        clearFilter(ds);
        plat::Variant seq;
        GetNextFreeNumber(ds, kSeq, seq);
        ds.Append();
        // When 1 to 99999 are all taken, GetNextFreeNumber leaves seq untouched; a seq that is
        // missing is stored as 0.
        ds.FieldByName(kSeq)->SetValue(
            plat::Variant(static_cast<std::int32_t>(seq.isMissing() ? 0 : seq.toInt64())));
        ds.FieldByName(kType)->SetValue(plat::Variant(type));
        ds.FieldByName(kDescription)->SetValue(plat::Variant(key));
        ds.FieldByName(kContent)->SetAsBytes(content);
    } else {
        // The type argument plays no part here; it is used just for a new row.
        ds.Edit();
        ds.FieldByName(kContent)->SetAsBytes(content);
    }
    ds.Post();
    clearFilter(ds);
    SaveDataSetAsXML(ds, fileName);
}

void SaveDataSetAsXML(plat::ClientDataSet &ds, const QString &fileName)
{
    // Must come before XMLData(), so that the text is taken from the merged rows.
    ds.MergeChangeLog();
    // The pair CR LF is tried first; otherwise it would count as two breaks and add an empty line
    // between the rows.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = ds.XMLData().split(lineBreak);
    // A text that ends in a line break splits into one empty piece too many: "a" CR LF gives "a"
    // and "". Without the removal the result would gain a blank line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QString xml;
    for (const QString &line : std::as_const(lines))
        xml += line + QStringLiteral("\r\n");
    // Trimming is used for the blank test alone; a name with blanks around it is passed on as
    // given.
    const QString target =
        trimBlanks(fileName).isEmpty() ? executablePathWithoutExtension() : fileName;
    SaveFormattedXML(xml, target);
}

// Copies the document token by token from a reader to an indenting writer. Text made of whitespace
// alone is dropped, so the indentation of an earlier save does not pile up with the new one.
void SaveFormattedXML(const QString &xml, const QString &fileName)
{
    // The whole text is formatted in memory first: a parse error half-way writes nothing.
    QByteArray formatted;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&formatted);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    bool declared = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QString version = reader.documentVersion().isEmpty()
                                        ? QStringLiteral("1.0")
                                        : reader.documentVersion().toString();
            // The overload with two arguments writes a standalone attribute even for "no", so it
            // is used only when the source declares one.
            if (declaresStandalone(xml))
                writer.writeStartDocument(version, reader.isStandaloneDocument());
            else
                writer.writeStartDocument(version);
            declared = true;
            break;
        }
        case QXmlStreamReader::Characters:
            // Layout between elements is the writer's business.
            if (!reader.isWhitespace())
                writer.writeCurrentToken(reader);
            break;
        // Neither needs a token copied: the document is closed after the loop, and an invalid
        // token makes atEnd() true, so the loop stops and the error is raised below.
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            break;
        default:
            // The file is UTF-8: without a declaration of its own it still gets one saying so.
            if (!declared) {
                writer.writeStartDocument();
                declared = true;
            }
            writer.writeCurrentToken(reader);
            break;
        }
    }
    if (reader.hasError()) {
        throw plat::FileWriteError(fileName, QStringLiteral("%1 (line %2, column %3)")
                                                 .arg(reader.errorString())
                                                 .arg(reader.lineNumber())
                                                 .arg(reader.columnNumber()));
    }
    writer.writeEndDocument();
    if (writer.hasError())
        throw plat::FileWriteError(fileName,
                                   QStringLiteral("The XML text could not be formatted."));
    SaveFileContents(fileName, formatted);
}

// Walks the records the dataset currently shows, so a filter that is on narrows the result.
QString GetFieldValuesText(plat::ClientDataSet &ds, const QString &fieldName)
{
    plat::Field *field = ds.FieldByName(fieldName);
    QString text;
    ds.First();
    while (!ds.Eof()) {
        text += field->Value().toStringStrict() + QStringLiteral("\r\n");
        ds.Next();
    }
    return text;
}

void GetNextFreeNumber(plat::ClientDataSet &ds, const QString &fieldName, plat::Variant &value)
{
    // Numbers are compared as text. Values 1, 2 and 4 give the set "1", "2", "4" and an empty last
    // piece that matches no number, so 3 is the result. A stored "03" would not count as 3.
    const QStringList lines = GetFieldValuesText(ds, fieldName).split(QStringLiteral("\r\n"));
    const QSet<QString> taken(lines.cbegin(), lines.cend());
    for (std::int32_t i = 1; i <= 99999; ++i) {
        if (!taken.contains(QString::number(i))) {
            value = plat::Variant(i);
            return;
        }
    }
}

bool CheckCommonFolderWritable(const QString &optionsFileName)
{
    const QString folder = plat::ApplicationDirPath() + QStringLiteral("/Common/");

    // The probe must be new: an existing "chk.tmp" is not ours to touch.
    QFile probe(folder + QStringLiteral("chk.tmp"));
    if (!probe.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return false;
    if (!probe.remove())
        return false;

    const QString optionsPath = folder + optionsFileName;
    try {
        // The value read is written back, so an existing entry keeps its content unless that is
        // blank, which becomes "0". Without an entry, the write appends one of type Blob. A
        // missing options file makes the read throw, and the answer is false.
        plat::Variant value;
        ReadOptionValue(optionsPath, FolderWriteCheckKey(), value);
        QString text = value.toText();
        if (trimBlanks(text).isEmpty())
            text = QStringLiteral("0");
        WriteOptionValue(optionsPath, FolderWriteCheckKey(), plat::Variant(text),
                         QStringLiteral("Blob"));
    } catch (const std::exception &) {
        // Any failure of the round trip is the answer "not writable".
        return false;
    }
    return true;
}
