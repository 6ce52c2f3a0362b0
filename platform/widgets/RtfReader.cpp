/*
 * Turns RTF bytes into a QTextDocument, keeping the text, paragraph breaks, bold, italic,
 * underline and font size. RtfParser walks the input once: braces save and restore the formatting
 * state, control words change it or yield characters, and other bytes become text. Characters
 * collect in a pending run that is written to the document when the format changes, a paragraph
 * ends or the input is over. The public functions differ only in where the bytes come from and who
 * supplies the document.
 */
#include "platform/widgets/RtfReader.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace plat {
namespace {

// What a group inherits from the one around it.
struct GroupState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24; // \fs is in half points; 12 pt when the text names none
    int unicodeSkip = 1; // \ucN: characters of fallback after each \uN
    bool hidden = false; // inside a destination that is not text (\fonttbl, \*...)
};

// Groups deeper than this share the state of the deepest one kept, so hostile nesting costs
// nothing more than its bytes.
constexpr int MaxKeptDepth = 1024;
// A longer run of letters is still consumed whole, but only its first 32 are compared. The longest
// name known here has 18, so a cut word matches nothing.
constexpr int MaxWordLength = 32;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not part of the shown text.
bool isHiddenDestination(QByteArrayView word)
{
    static const char *const names[] = {
        "fonttbl",    "colortbl",
        "stylesheet", "info",
        "pict",       "header",
        "headerl",    "headerr",
        "headerf",    "footer",
        "footerl",    "footerr",
        "footerf",    "footnote",
        "listtable",  "listoverridetable",
        "rsidtbl",    "generator",
        "xmlnstbl",   "latentstyles",
        "themedata",  "colorschememapping",
        "datastore",  "object",
        "fldinst",    "filetbl",
        "revtbl",     "pgdsctbl",
        "nonshppict", "shp",
        "shpinst",    "annotation",
        "atnid",      "atnauthor",
        "bkmkstart",  "bkmkend",
        "template",   "private",
    };
    for (const char *name : names) {
        if (word == QByteArrayView(name))
            return true;
    }
    return false;
}

// Characters that RTF names by a control word.
char16_t namedCharacter(QByteArrayView word)
{
    struct Named
    {
        const char *word;
        char16_t unit;
    };
    static const Named names[] = {
        {"tab", u'\t'},      {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},
        {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"line", 0x2028},
        {"cell", u'\t'},
    };
    for (const Named &n : names) {
        if (word == QByteArrayView(n.word))
            return n.unit;
    }
    // Zero means that the word names no character, which controlWord() relies on to go on to the
    // formatting words.
    return 0;
}

// Single-use parser: run() consumes the input from m_pos and writes at the cursor, which starts at
// the beginning of the document.
class RtfParser
{
public:
    RtfParser(QTextDocument &document, QByteArrayView input) : m_cursor(&document), m_in(input) {}

    void run()
    {
        while (m_pos < m_in.size() && !m_done) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break; // line breaks of the file are not text
            default:
                // The cast matters where char is signed: bytes from 0x80 up would be negative
                // there and be dropped as control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    addCharacter(ansiUnit(static_cast<unsigned char>(c)));
                break;
            }
        }
        // The last run has no format change or paragraph after it to write it out.
        flush();
    }

private:
    void openGroup()
    {
        m_skip = 0; // a group ends any \uN fallback
        m_started = true;
        // The current state is saved but not reset, so the new group starts with what surrounds
        // it.
        if (m_stack.size() < MaxKeptDepth)
            m_stack.append(m_state);
        else
            ++m_overflowDepth;
    }

    void closeGroup()
    {
        m_skip = 0;
        // Groups that were not stored close first, since they are the innermost. At depth 1026 the
        // counter is 2, so two closing braces only lower it and the third restores a state.
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return;
        }
        if (m_stack.isEmpty())
            return; // a stray brace
        m_state = m_stack.takeLast();
        // the document's outermost group is closed: what follows is not part of it
        if (m_stack.isEmpty() && m_started)
            m_done = true;
    }

    void readControl()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        // A letter starts a control word; any other character is a control symbol of exactly that
        // one character.
        if (isLetter(c)) {
            readControlWord();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'':
            readHexCharacter();
            break;
        case '*':
            // Hides the rest of the group, whatever destination follows; the closing brace brings
            // back the outer state.
            m_state.hidden = true;
            break;
        case '\\':
        case '{':
        case '}':
            addCharacter(char16_t(c));
            break;
        case '~':
            addCharacter(0x00A0);
            break;
        case '_':
            addCharacter(0x2011);
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            // \- (optional hyphen), \| and the like: nothing shown, but they count as fallback
            if (m_skip > 0)
                --m_skip;
            break;
        }
    }

    void readHexCharacter()
    {
        int value = 0;
        int digits = 0;
        // Takes at most two digits: \'e9 gives 14 * 16 + 9 = 233, which ansiUnit() turns into a
        // character. A non-hex character ends the number and is left to be read as usual.
        while (digits < 2 && m_pos < m_in.size()) {
            const int h = hexValue(m_in[m_pos]);
            if (h < 0)
                break;
            value = value * 16 + h;
            ++digits;
            ++m_pos;
        }
        if (digits == 0)
            return;
        addCharacter(ansiUnit(static_cast<unsigned char>(value)));
    }

    void readControlWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        const QByteArrayView word =
            m_in.sliced(start, std::min<qsizetype>(m_pos - start, MaxWordLength));

        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // The minus is a sign only when a digit follows; otherwise it stays in the input as text.
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() &&
            isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParam = true;
            // Further digits are consumed but no longer added, so the number stays below 10^12 and
            // cannot overflow before it is clamped to the int range.
            if (param < 100000000000LL)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        if (negative)
            param = -param;
        // one blank ends a control word and belongs to it
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;

        const int value = int(std::clamp<long long>(param, -1000000000LL, 1000000000LL));
        // For "\fs28 Text" this passes "fs" and 28, and reading goes on at the T.
        controlWord(word, hasParam, value);
    }

    void controlWord(QByteArrayView word, bool hasParam, int param)
    {
        // Handled before the fallback and hidden checks, because the data must be jumped over in
        // every case: a brace byte inside it would otherwise open or close a group.
        if (word == "bin") {
            // binary data follows; it is never text
            const qsizetype length = hasParam && param > 0 ? param : 0;
            m_pos = std::min(m_in.size(), m_pos + length);
            return;
        }
        if (m_skip > 0) {
            --m_skip; // a control word stands for one character of a \uN fallback
            return;
        }
        if (isHiddenDestination(word)) {
            m_state.hidden = true;
            return;
        }
        if (word == "u") {
            if (!hasParam)
                return;
            // 16-bit values, negative ones written as signed; anything else is damage
            const bool valid = param >= -32768 && param <= 0xFFFF;
            addCharacter(valid ? char16_t(param < 0 ? param + 65536 : param) : char16_t(0xFFFD));
            m_skip = m_state.unicodeSkip;
            return;
        }
        if (word == "uc") {
            m_state.unicodeSkip = hasParam ? std::clamp(param, 0, 16) : 1;
            return;
        }
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            paragraph();
            return;
        }
        if (const char16_t named = namedCharacter(word)) {
            addCharacter(named);
            return;
        }
        // A bare \b or \b1 switches on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        if (word == "b") {
            m_state.bold = on;
        } else if (word == "i") {
            m_state.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "ulth") {
            m_state.underline = on;
        } else if (word == "ulnone") {
            m_state.underline = false;
        } else if (word == "fs") {
            // Missing, zero and negative sizes fall back to 24 half points; the upper limit of
            // 3276 is 1638 pt.
            m_state.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
        } else if (word == "plain") {
            const GroupState defaults;
            m_state.bold = defaults.bold;
            m_state.italic = defaults.italic;
            m_state.underline = defaults.underline;
            m_state.halfPoints = defaults.halfPoints;
        }
        // \pard and everything else: no paragraph or other property is kept
    }

    QTextCharFormat currentFormat() const
    {
        QTextCharFormat format;
        format.setFontWeight(m_state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(m_state.italic);
        format.setFontUnderline(m_state.underline);
        format.setFontPointSize(m_state.halfPoints / 2.0);
        return format;
    }

    void addCharacter(char16_t unit)
    {
        // Counted before the hidden check, so that fallback characters are used up inside hidden
        // groups too.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_state.hidden)
            return;
        const QTextCharFormat format = currentFormat();
        if (!m_pending.isEmpty() && format != m_pendingFormat)
            flush();
        m_pendingFormat = format;
        m_pending.append(QChar(unit));
    }

    void paragraph()
    {
        if (m_state.hidden)
            return;
        // The pending text belongs to the paragraph that ends here, so it must be written before
        // the new block begins.
        flush();
        m_cursor.insertBlock();
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.clear();
    }

    QTextCursor m_cursor;
    // A view, not a copy: the bytes must outlive the parser.
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    // State of the innermost open group; m_stack holds those of the groups around it.
    GroupState m_state;
    QList<GroupState> m_stack;
    int m_overflowDepth = 0;
    int m_skip = 0;
    bool m_started = false;
    bool m_done = false;
    QString m_pending;
    QTextCharFormat m_pendingFormat;
};

} // namespace

void ReadRtfInto(QTextDocument &document, const QByteArray &rtf)
{
    const bool undo = document.isUndoRedoEnabled();
    // Keeps the load out of the undo history; the document's own setting is put back at the end.
    document.setUndoRedoEnabled(false);
    document.clear();
    RtfParser(document, rtf).run();
    document.setUndoRedoEnabled(undo);
}

QTextDocument *ReadRtf(const QByteArray &rtf, QObject *parent)
{
    // Without a parent, the caller owns the document.
    auto *document = new QTextDocument(parent);
    ReadRtfInto(*document, rtf);
    return document;
}

void LoadRtfFile(QTextDocument &document, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(fileName, file.errorString());
    // The whole file is read before the document is touched, so a failed open or read throws and
    // leaves the old content in place.
    const QByteArray rtf = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(fileName, file.errorString());
    ReadRtfInto(document, rtf);
}

} // namespace plat
