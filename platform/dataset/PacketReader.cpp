/*
 * Turns the XML text of a data packet into a Store of packed rows. readPacket settles where the
 * text ends and how it is encoded, then hands it to a Reader, which pulls one tag at a time from a
 * cursor and descends recursively through metadata and rows. The metadata, or the caller's field
 * definitions when there is none, must give a layout and a table of row attribute names before the
 * first row can be read. Nested datasets recurse into child stores. Ordinals and the change log
 * come last, because they need the complete rows.
 */
#include "platform/dataset/PacketReader.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/PacketCodec.h"

#include <QSet>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plat::detail {

namespace {

// Limit on nesting for metadata and rows alike: Reader::open raises the mismatch error at the 64th
// open element. The per-depth tag and builder arrays are sized from it, so the limit also bounds
// the recursion and the indexes into them.
constexpr int MaxOpenElements = 63;

[[noreturn]] void mismatch()
{
    throw DatasetError(QStringLiteral("Mismatch in datapacket."), 16389);
}

[[noreturn]] void invalidFieldType()
{
    throw DatasetError(QStringLiteral("Invalid field type."), 10000);
}

[[noreturn]] void invalidParameter()
{
    throw DatasetError(QStringLiteral("Invalid parameter."), 9986);
}

// Folds the letters a to z and nothing else, so the result doesn't depend on the locale and bytes
// from 0x80 up must match exactly. Metadata attribute names are compared this way, while element
// names and row attribute names are compared byte for byte.
bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Every control character up to and including the space counts as a blank. Zero does not, but
// readPacket cuts the text at the first zero byte, so none reaches the parser.
bool isSkipped(unsigned char c)
{
    return c >= 1 && c <= 32;
}

// Strict check of the whole text: a single bad sequence makes it fail, and readPacket then treats
// the packet as ANSI in spite of its declaration.
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t chunk;
            // Copied rather than read through a cast pointer, since the position need not be
            // aligned for a 64-bit load. The mask tests the top bit of each byte, so byte order
            // makes no difference.
            std::memcpy(&chunk, s.data() + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        // Allowed range of the second byte, narrowed below for four lead bytes. After E0 or F0 a
        // lower second byte would be an overlong form, after ED a higher one would encode a
        // surrogate, and after F4 a higher one would pass U+10FFFF. So E0 80 80 is refused while
        // E0 A0 80 is accepted.
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        } else {
            // Stray continuation bytes, the overlong leads C0 and C1, and leads above F4 end up
            // here.
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this test must come before the
        // reads of the following bytes.
        if (i + std::size_t(len) > n)
            return false;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b1 < lo || b1 > hi)
            return false;
        for (int k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80)
                return false;
        }
        i += std::size_t(len);
    }
    return true;
}

// Both parts are views into the packet text and the value is still escaped. They stay usable only
// while the caller's bytes live, and a value has to pass through decodeText or readValue before it
// is used as data.
struct Attr
{
    std::string_view name;
    std::string_view value;
};

// One parsed tag, filled by Reader::next. For an end tag the name excludes the slash and the
// attribute list is empty.
struct Tag
{
    enum Kind { Start, End, Eof } kind = Eof;
    std::string_view name;
    bool selfClosing = false;
    std::vector<Attr> attrs;
    const char *begin = nullptr; // where the tag starts

    // The first match wins when an attribute is repeated. The pointer is valid until the tag is
    // read into again or its attributes change.
    const Attr *find(std::string_view attr) const
    {
        for (const Attr &a : attrs) {
            if (sameNoCase(a.name, attr))
                return &a;
        }
        return nullptr;
    }
};

// Marks the hash as transparent so that, together with std::equal_to<>, the index can be searched
// with a string_view. Otherwise each row attribute looked up would need a temporary std::string.
struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept
    {
        return std::hash<std::string_view>{}(name);
    }
};

// Field names of one level as they stand in rows, and the levels below.
struct LevelNames
{
    // Raw names in field order: the position is the field number, the same as in the store's
    // definitions and the layout's slots. readRows compares against this list first, before trying
    // the hash index.
    std::vector<std::string> names;
    // One entry per nested dataset field, in field order. Position k here goes with position k in
    // the store's children and in the layout's nested fields, and readRows uses one k for all
    // three.
    std::vector<LevelNames> children;
    // Field number by row attribute name: the attrname as written and its unescaped form, which
    // some writers put in rows. Keeps reading linear in the number of fields.
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> index;
    QSet<QString> foldedNames; // for refusing a second field of one name

    // Exact, case-sensitive lookup; -1 when the level has no such field, which readRows takes as a
    // reason to skip the attribute or element.
    int find(std::string_view name) const
    {
        const auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }
};

// Parsed metadata, kept for packets whose metadata is byte for byte the same (all documents of
// one kind): the second and later documents skip parsing it and share its definitions.
struct Schema
{
    // An empty store with definitions, parameters and layout. It is never filled itself: each
    // packet that reuses the schema gets its own copy from cloneEmpty.
    std::unique_ptr<Store> store;
    LevelNames names;
};

// Maps the encoding, the depth and the raw metadata bytes to their parsed form. Entries are shared
// pointers to const, so a reader in progress keeps its schema even when the cache is emptied.
struct SchemaCache
{
    std::unordered_map<std::string, std::shared_ptr<const Schema>> entries;
    // There is no eviction by age: when the 33rd distinct schema arrives, all 32 are dropped and
    // filling starts again.
    static constexpr std::size_t MaxEntries = 32;
    static constexpr std::size_t MaxKey = 256 * 1024;
};

// One cache per thread, so packets can be read on several threads without a lock, at the cost of
// parsing the same metadata once on each of them.
thread_local SchemaCache schemaCache;

// Recursive-descent parser for a single packet. The cursor, depth, budget and change log all carry
// over from step to step, so an instance serves one call of read. The text must outlive it, as
// tags and names are views into that text.
class Reader
{
public:
    Reader(std::string_view text, bool utf8, std::size_t budget)
        : m_text(text), m_p(text.data()), m_end(text.data() + text.size()), m_utf8(utf8),
          m_budget(budget)
    {
    }

    std::unique_ptr<Store> read(const FieldDefs *fieldsWithoutMetadata);

private:
    void next(Tag &tag);
    void skipBlank()
    {
        while (m_p < m_end && isSkipped(static_cast<unsigned char>(*m_p)))
            ++m_p;
    }
    // Must be called once for each start tag that is not self-closing, before its children are
    // read. The matching close happens in eachChild or expectEnd when the end tag is met, so
    // callers never close an element themselves.
    void open()
    {
        if (++m_depth > MaxOpenElements)
            mismatch();
    }
    void close() { --m_depth; }
    void expectEnd(std::string_view name);
    void skipElement(const Tag &start);
    // Reads the children of the element opened last, handing each start tag to `each`, up to
    // the end tag `endName`.
    template <typename Each> void eachChild(std::string_view endName, Each &&each);
    // The same for the element `start`, which is opened first unless it closes itself.
    template <typename Each> void eachChildOf(const Tag &start, Each &&each);

    // Registers the next field of a level. Calls must follow the order of the definitions, because
    // the field number is simply the count of names so far.
    void addName(LevelNames &names, std::string_view rowName) const;
    void readFields(Store &store, LevelNames &names, int level);
    void readField(const Tag &tag, Store &store, LevelNames &names, int level);
    void readParams(const Tag &tag, Store &store, QList<PacketParam> *fieldParams);
    void readParamAttr(const Attr &attr, Store &store, QList<PacketParam> &params,
                       bool datasetLevel);
    void readRows(Store &store, const LevelNames &names, std::vector<Row> &group,
                  std::string_view endName, bool checkFirst);
    void finishStore(Store &store);
    QString text(std::string_view raw) const { return decodeText(raw, m_utf8); }
    // Takes bytes from the packet's memory budget before they are allocated. The comparison comes
    // first because the budget is unsigned and a subtraction below zero would wrap to a huge
    // remainder.
    void charge(std::size_t bytes)
    {
        if (bytes > m_budget)
            throw DatasetError(QStringLiteral("Insufficient memory for this operation."));
        m_budget -= bytes;
    }

    std::string_view m_text;
    const char *m_p;
    const char *m_end;
    bool m_utf8;
    std::size_t m_budget;
    int m_depth = 0;
    std::string m_scratch;
    // Indexed by m_depth. read sizes it once and it never grows afterwards, so references to a tag
    // stay valid while deeper elements are read into later slots.
    std::vector<Tag> m_tags;            // one per nesting level, reused
    std::vector<RowBuilder> m_builders; // one per open element: rows nest
    std::vector<std::uint32_t> m_rawChangeLog;
    bool m_hasChangeLog = false;
    // Above zero while the parameters of a nested dataset are read. readParamAttr uses it to keep
    // a nested CHANGE_LOG from replacing the log of the outermost dataset.
    int m_level = 0;
};

// Moves the cursor past the next tag, stepping over blanks, processing instructions, comments and
// declarations. Any other text between tags is a mismatch, since all data of a packet stands in
// attributes. At the end of the text the kind is Eof and the caller decides whether that is an
// error.
void Reader::next(Tag &tag)
{
    for (;;) {
        skipBlank();
        // Tags are reused, so whatever the last read left has to go first. Clearing the vector
        // keeps its capacity, which saves an allocation for each row.
        tag.attrs.clear();
        tag.selfClosing = false;
        if (m_p >= m_end) {
            tag.kind = Tag::Eof;
            return;
        }
        if (*m_p != '<')
            mismatch();
        tag.begin = m_p;
        const std::string_view rest(m_p, std::size_t(m_end - m_p));
        if (rest.size() >= 2 && rest[1] == '?') {
            // The search starts after the opening two characters, so that the question mark of
            // "<?>" can't serve as both start and end. The comment search below starts at 4 for
            // the same reason.
            const std::size_t close = rest.find("?>", 2);
            if (close == std::string_view::npos)
                mismatch();
            m_p += close + 2;
            continue;
        }
        if (rest.size() >= 2 && rest[1] == '!') {
            std::size_t close;
            if (rest.substr(0, 4) == "<!--") {
                close = rest.find("-->", 4);
                if (close == std::string_view::npos)
                    mismatch();
                m_p += close + 3;
            } else {
                // Anything else that starts with "<!" runs to the first '>', whatever stands in
                // between.
                close = rest.find('>', 2);
                if (close == std::string_view::npos)
                    mismatch();
                m_p += close + 1;
            }
            continue;
        }
        ++m_p;
        const bool end = m_p < m_end && *m_p == '/';
        if (end)
            ++m_p;
        const char *nameStart = m_p;
        while (m_p < m_end && !isSkipped(static_cast<unsigned char>(*m_p)) && *m_p != '/' &&
               *m_p != '>')
            ++m_p;
        tag.name = std::string_view(nameStart, std::size_t(m_p - nameStart));
        if (tag.name.empty())
            mismatch();
        if (end) {
            skipBlank();
            if (m_p >= m_end || *m_p != '>')
                mismatch();
            ++m_p;
            tag.kind = Tag::End;
            return;
        }
        tag.kind = Tag::Start;
        for (;;) {
            skipBlank();
            if (m_p >= m_end)
                mismatch();
            if (*m_p == '>') {
                ++m_p;
                return;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>')
                    mismatch();
                m_p += 2;
                tag.selfClosing = true;
                return;
            }
            const char *attrStart = m_p;
            while (m_p < m_end && !isSkipped(static_cast<unsigned char>(*m_p)) && *m_p != '=' &&
                   *m_p != '>' && *m_p != '/')
                ++m_p;
            const std::string_view attrName(attrStart, std::size_t(m_p - attrStart));
            skipBlank();
            // The attribute needs a name, an equals sign and an opening double quote, with blanks
            // allowed around the equals sign. For <ROW A="1" B=2 C="3"/> the loop stores A, fails
            // at B, and the branch below drops B and C but still sees the tag as self-closing.
            bool ok = !attrName.empty() && m_p < m_end && *m_p == '=';
            if (ok) {
                ++m_p;
                skipBlank();
                ok = m_p < m_end && *m_p == '"';
            }
            if (!ok) {
                // A value without double quotes: it and the rest of the tag are ignored.
                const char *close =
                    static_cast<const char *>(std::memchr(m_p, '>', std::size_t(m_end - m_p)));
                if (!close)
                    mismatch();
                tag.selfClosing = close > tag.begin && close[-1] == '/';
                m_p = close + 1;
                return;
            }
            ++m_p;
            // The value runs to the next double quote, so it may hold '>' or '/' freely. No blank
            // is required after the closing quote.
            const char *quote =
                static_cast<const char *>(std::memchr(m_p, '"', std::size_t(m_end - m_p)));
            if (!quote)
                mismatch();
            tag.attrs.push_back({attrName, std::string_view(m_p, std::size_t(quote - m_p))});
            m_p = quote + 1;
        }
    }
}

// Accepts nothing but the given end tag, apart from what next steps over, and closes the element
// it ends.
void Reader::expectEnd(std::string_view name)
{
    Tag &tag = m_tags[std::size_t(m_depth)];
    next(tag);
    if (tag.kind != Tag::End || tag.name != name)
        mismatch();
    close();
}

// Expects the element to be open already and closes it at its end tag. The callback must consume
// the whole child, including its end tag, and leave the depth as it found it; otherwise the next
// end tag would be checked against the wrong name. Reaching the end of the text inside the element
// is a mismatch.
template <typename Each> void Reader::eachChild(std::string_view endName, Each &&each)
{
    Tag &tag = m_tags[std::size_t(m_depth)];
    for (;;) {
        next(tag);
        if (tag.kind == Tag::Eof)
            mismatch();
        if (tag.kind == Tag::End) {
            if (tag.name != endName)
                mismatch();
            close();
            return;
        }
        each(tag);
    }
}

template <typename Each> void Reader::eachChildOf(const Tag &start, Each &&each)
{
    if (start.selfClosing)
        return;
    // The name points into the text, not into the tag, which deeper reads may reuse.
    const std::string_view name = start.name;
    open();
    eachChild(name, each);
}

// Even unwanted elements are parsed completely, so their end tags have to match and they count
// towards the nesting limit.
void Reader::skipElement(const Tag &start)
{
    eachChildOf(start, [this](const Tag &child) { skipElement(child); });
}

// Interprets one attribute that no other rule claimed. At dataset level the sort keys, the change
// log and the auto-increment value go into the store; everything else, and every attribute of a
// field, becomes a PacketParam whose type is inferred from its name.
void Reader::readParamAttr(const Attr &attr, Store &store, QList<PacketParam> &params,
                           bool datasetLevel)
{
    const std::string_view n = attr.name;
    std::string scratch;
    // The view refers to the scratch string, so it is good only until the next call.
    auto plain = [&]() {
        scratch = text(attr.value).toStdString();
        return std::string_view(scratch);
    };
    // Splits on spaces and accepts whole numbers from INT32_MIN to UINT32_MAX, with an optional
    // sign. A bad item raises an error in strict mode and is passed over otherwise: "1 x 3" gives
    // 1 and 3, or fails for a change log.
    auto splitNumbers = [&](std::vector<std::int64_t> &out, bool strict) {
        std::string_view s = plain();
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && s[i] == ' ')
                ++i;
            const std::size_t start = i;
            while (i < s.size() && s[i] != ' ')
                ++i;
            if (i == start)
                break;
            const std::string_view item = s.substr(start, i - start);
            std::int64_t v = 0;
            bool ok = !item.empty();
            std::size_t k = (item[0] == '-' || item[0] == '+') ? 1 : 0;
            ok = ok && k < item.size();
            for (; ok && k < item.size(); ++k) {
                ok = item[k] >= '0' && item[k] <= '9';
                // Capping at 2^40 keeps a long run of digits from overflowing, and the capped
                // value is still far outside the range tested below, so such an item is rejected
                // rather than wrapped.
                if (ok)
                    v = std::min<std::int64_t>(v * 10 + (item[k] - '0'), std::int64_t(1) << 40);
            }
            if (item[0] == '-')
                v = -v;
            if (!ok || v < std::int64_t(INT32_MIN) || v > std::int64_t(UINT32_MAX)) {
                if (strict)
                    invalidParameter();
                continue;
            }
            out.push_back(v);
        }
    };
    if (datasetLevel && (sameNoCase(n, "DEFAULT_ORDER") || sameNoCase(n, "PRIMARY_KEY") ||
                         sameNoCase(n, "UNIQUE_KEY"))) {
        std::vector<std::int64_t> values;
        splitNumbers(values, false);
        if (sameNoCase(n, "DEFAULT_ORDER")) {
            store.defaultOrder.clear();
            for (std::int64_t v : values) {
                // The low 14 bits hold the field number counted from 1, and the top two bits are
                // flags. 32770 is 0x8002, which gives field 1 counted from 0, descending. The
                // signed spelling -32766 has the same 16 bits and gives the same result. A zero
                // becomes field -1, which finishStore removes.
                const auto bits = std::uint16_t(v);
                OrderField o;
                o.field = (bits & 0x3FFF) - 1;
                o.descending = bits & 0x8000;
                o.caseInsensitive = bits & 0x4000;
                store.defaultOrder.push_back(o);
            }
        } else {
            store.orderKey = sameNoCase(n, "PRIMARY_KEY") ? 1 : 2;
            // A key supplies the order only when none is set yet, and its flag bits are masked
            // away. As DEFAULT_ORDER clears the list before filling it, a non-empty DEFAULT_ORDER
            // wins whichever attribute comes first.
            if (store.defaultOrder.empty()) {
                for (std::int64_t v : values)
                    store.defaultOrder.push_back(
                        {int(std::uint16_t(v) & 0x3FFF) - 1, false, false});
            }
        }
        return;
    }
    if (datasetLevel && sameNoCase(n, "CHANGE_LOG")) {
        std::vector<std::int64_t> values;
        splitNumbers(values, true);
        // The log consists of groups of three numbers, so an empty list or an incomplete group is
        // refused. The check applies to nested datasets too, although their log is then dropped.
        if (values.empty() || values.size() % 3 != 0)
            invalidParameter();
        if (m_level == 0) {
            m_hasChangeLog = true;
            m_rawChangeLog.clear();
            for (std::int64_t v : values)
                m_rawChangeLog.push_back(std::uint32_t(v));
        }
        return;
    }
    if (datasetLevel && sameNoCase(n, "AUTOINCVALUE")) {
        const auto v = parseIntegerText(plain());
        store.autoInc = v ? std::int32_t(*v) : 1;
        return;
    }
    PacketParam param;
    param.name = text(n);
    QString type = QStringLiteral("string");
    if (sameNoCase(n, "LCID") || sameNoCase(n, "DECIMALS") || sameNoCase(n, "WIDTH") ||
        sameNoCase(n, "UPDATEMODE"))
        type = QStringLiteral("i2");
    else if (sameNoCase(n, "READONLY") || sameNoCase(n, "DATASET_DELTA") ||
             sameNoCase(n, "DELTA") || sameNoCase(n, "CALCULATED"))
        type = QStringLiteral("boolean");
    else if (sameNoCase(n, "MD_SEMANTICS") || sameNoCase(n, "DEFAULT_ORDER") ||
             sameNoCase(n, "PRIMARY_KEY") || sameNoCase(n, "UNIQUE_KEY") ||
             sameNoCase(n, "CHANGE_LOG"))
        type = QStringLiteral("UIntArray");
    param.packetType = type;
    const QString value = text(attr.value);
    if (type == u"i2") {
        const auto v = parseIntegerText(value.toStdString());
        param.value = v ? Variant(std::int16_t(*v)) : Variant::null();
    } else if (type == u"boolean") {
        param.value =
            value.isEmpty() ? Variant::null() : Variant(value[0] == u'T' || value[0] == u't');
    } else {
        param.value = Variant(value);
    }
    params.push_back(param);
}

// Reads parameters from the attributes of an element and from its PARAM children. Without a list
// for a field they belong to the store, and only then can attributes set its order, log or
// auto-increment value.
void Reader::readParams(const Tag &tag, Store &store, QList<PacketParam> *fieldParams)
{
    QList<PacketParam> &params = fieldParams ? *fieldParams : store.params;
    for (const Attr &a : tag.attrs)
        readParamAttr(a, store, params, fieldParams == nullptr);
    eachChildOf(tag, [&](const Tag &child) {
        if (child.name != "PARAM") {
            skipElement(child);
            return;
        }
        const Attr *value = child.find("Value");
        if (!value)
            mismatch();
        PacketParam param;
        const Attr *n = child.find("Name");
        const Attr *t = child.find("Type");
        param.name = n ? text(n->value) : QString();
        param.packetType = t ? text(t->value) : QStringLiteral("string.uni");
        param.roundtrip = child.find("Roundtrip") != nullptr;
        const QString v = text(value->value);
        const std::string typeName = param.packetType.toStdString();
        const auto kind = typeFromPacket(typeName, QString());
        // A typed value takes the same path as a field in a row: a throwaway layout with one field
        // is built, the text is read into it and decoded again, so parameters and rows follow the
        // same conversion rules. Strings, datasets and type names that aren't recognised keep the
        // decoded text.
        if (kind && *kind != FieldType::DataSet && !sameNoCase(typeName, "string") &&
            !sameNoCase(typeName, "string.uni")) {
            FieldDef def = FieldDef::make(QStringLiteral("P"), *kind, 0);
            // The largest scale that readField accepts from DECIMALS.
            def.scale = 32;
            const auto layout = Layout::build(FieldDefs{def});
            RowBuilder b;
            b.reset(*layout);
            std::string scratch;
            const std::string raw =
                value->value.empty() ? std::string() : std::string(value->value);
            readValue(b, 0, layout->fieldSlots[0], raw, m_utf8, scratch);
            const Row r = b.finish();
            param.value = decodeValue(*layout, def, r.data.get(), 0);
        } else {
            param.value = Variant(v);
        }
        params.push_back(param);
        if (!child.selfClosing)
            skipElement(child);
    });
}

// Builds one field definition, and for a dataset field the child store with its names and layout.
// The attributes are collected first and adjusted afterwards, because they may stand in any order
// and the meaning of SUBTYPE and WIDTH depends on the type.
void Reader::readField(const Tag &tag, Store &store, LevelNames &names, int level)
{
    FieldDef def;
    const Attr *attrName = tag.find("attrname");
    const Attr *tagName = tag.find("tagname");
    if (!attrName && !tagName)
        mismatch();
    // Kept raw, since rows repeat this name in its escaped form. A fieldname attribute changes the
    // name of the definition but not the name that rows use.
    const std::string_view rowName = attrName ? attrName->value : tagName->value;
    def.name = text(rowName);
    const Attr *fieldType = tag.find("fieldtype");
    if (!fieldType)
        invalidFieldType();
    QString subtype;
    bool decimalsGiven = false;
    for (const Attr &a : tag.attrs) {
        const std::string_view n = a.name;
        if (sameNoCase(n, "attrname") || sameNoCase(n, "tagname") || sameNoCase(n, "fieldtype"))
            continue;
        if (sameNoCase(n, "fieldname")) {
            QString name = text(a.value);
            // The limit of 31 counts UTF-8 bytes, not characters, so the size is measured again
            // after each cut. Sixteen Cyrillic letters take 32 bytes and lose one letter, which
            // leaves 30 bytes.
            while (name.toUtf8().size() > 31)
                name.chop(1);
            def.name = name;
        } else if (sameNoCase(n, "readonly")) {
            def.readOnly = sameNoCase(a.value, "true");
        } else if (sameNoCase(n, "required")) {
            def.required = sameNoCase(a.value, "true");
        } else if (sameNoCase(n, "hidden")) {
            def.hidden = sameNoCase(a.value, "true");
        } else if (sameNoCase(n, "linkfield")) {
            def.linkField = sameNoCase(a.value, "true");
        } else if (sameNoCase(n, "SUBTYPE")) {
            subtype = text(a.value);
        } else if (sameNoCase(n, "WIDTH")) {
            const auto v = parseIntegerText(text(a.value).toStdString());
            def.size = v ? int(std::clamp<std::int64_t>(*v, 0, 1 << 30)) : 0;
        } else if (sameNoCase(n, "DECIMALS")) {
            const auto v = parseIntegerText(text(a.value).toStdString());
            def.scale = v ? int(std::clamp<std::int64_t>(*v, 0, 32)) : 0;
            decimalsGiven = true;
        } else if (sameNoCase(n, "CALCULATED")) {
            def.calculated = true;
        } else {
            readParamAttr(a, store, def.params, false);
        }
    }
    // Fields are found by name without regard to case: a second field of the same name could
    // never be reached, and a nested one would stay closed.
    const QString folded = def.name.toCaseFolded();
    if (names.foldedNames.contains(folded))
        throw DatasetError(QStringLiteral("Duplicate field name '%1'").arg(def.name));
    names.foldedNames.insert(folded);
    // Resolved after the loop, once a SUBTYPE standing anywhere in the tag has been seen.
    const auto type = typeFromPacket(fieldType->value, subtype);
    if (!type)
        invalidFieldType();
    def.type = *type;
    def.subtype = subtype;
    if (def.type == FieldType::AutoInc)
        def.readOnly = true;
    // WIDTH counts bytes for wide text while the definition counts 16-bit units: a WIDTH of 40
    // becomes a size of 20.
    if (def.type == FieldType::WideString || def.type == FieldType::FixedWideChar)
        def.size /= 2;
    if (def.type == FieldType::Guid && def.size == 0)
        def.size = 38;
    if (def.type == FieldType::BCD || def.type == FieldType::FMTBcd) {
        if (def.size < 1 || def.size > 32)
            def.size = 32;
        // Without DECIMALS the values keep their decimals; only those past the 16th are dropped.
        if (!decimalsGiven) {
            def.scale = 16;
            def.openScale = true;
        }
    }
    // Comes before the nested fields are read and exactly once per definition, which keeps the
    // numbers of the names equal to the positions in store.defs.
    addName(names, rowName);
    if (def.type == FieldType::DataSet) {
        names.children.emplace_back();
        auto child = std::make_unique<Store>();
        eachChildOf(tag, [&](const Tag &inner) {
            if (inner.name == "FIELDS") {
                if (!inner.selfClosing) {
                    open();
                    readFields(*child, names.children.back(), level + 1);
                }
            } else if (inner.name == "PARAMS") {
                // Raised around the nested parameters so that a CHANGE_LOG among them is not taken
                // for the packet's own.
                ++m_level;
                readParams(inner, *child, nullptr);
                --m_level;
            } else {
                skipElement(inner);
            }
        });
        // The child's layout can be built only once all its fields are known, and it must exist
        // before readRows descends into the child. The definitions are copied into the parent's
        // field before the child store is moved away.
        child->layout = Layout::build(child->defs);
        def.children = child->defs;
        store.children.push_back(std::move(child));
    } else if (!tag.selfClosing) {
        // Parameters of the field stand inside its element.
        Tag wrapper = tag;
        // The field's attributes were handled above; left in place they would be read a second
        // time as parameters.
        wrapper.attrs.clear();
        readParams(wrapper, store, &def.params);
    }
    store.defs.push_back(def);
}

void Reader::addName(LevelNames &names, std::string_view rowName) const
{
    const int number = int(names.names.size());
    // Both spellings lead to the same number. For a raw name of A&amp;B the index also gets A&B.
    // emplace leaves an existing key alone, so when two fields share a spelling the earlier one
    // keeps it.
    names.names.emplace_back(rowName);
    names.index.emplace(std::string(rowName), number);
    const QString plain = text(rowName);
    // Converted back to the packet's own encoding, because row names are compared as raw bytes.
    const QByteArray unescaped = m_utf8 ? plain.toUtf8() : toAnsi(plain);
    names.index.emplace(std::string(unescaped.constData(), std::size_t(unescaped.size())), number);
}

void Reader::readFields(Store &store, LevelNames &names, int level)
{
    if (level > MaxOpenElements)
        mismatch();
    eachChild("FIELDS", [&](const Tag &tag) {
        if (tag.name == "FIELD") {
            const Tag copy = tag; // readField reuses the deeper tags
            readField(copy, store, names, level);
        } else if (tag.name == "PARAMS") {
            const Tag copy = tag;
            // The same guard as for PARAMS beside FIELDS: only the outermost level may supply the
            // change log.
            if (level > 0)
                ++m_level;
            readParams(copy, store, nullptr);
            if (level > 0)
                --m_level;
        } else {
            skipElement(tag);
        }
    });
}

// Reads the rows of one element into a group and calls itself for nested datasets. The element
// must be open already. Each child element is taken as a row; with checkFirst the first one must
// have a name that begins with ROW, which is asked of the outermost rows only.
void Reader::readRows(Store &store, const LevelNames &names, std::vector<Row> &group,
                      std::string_view endName, bool checkFirst)
{
    const Layout &layout = *store.layout;
    const int count = layout.fieldCount;
    // Nested rows are read at a greater depth and so get a different builder. The outer row is
    // still half built at that time and must not be disturbed.
    RowBuilder &builder = m_builders[std::size_t(m_depth)];
    bool first = checkFirst;
    eachChild(endName, [&](const Tag &tag) {
        if (first && tag.name.substr(0, 3) != "ROW")
            mismatch();
        first = false;
        builder.reset(layout);
        std::uint8_t state = 0;
        int hint = 0;
        for (const Attr &a : tag.attrs) {
            int index = -1;
            // Rows usually list their attributes in field order, so the next expected field is
            // tried before the hash index. With fields A, B and C and a row that gives A and C, A
            // matches at 0, C fails against B and is looked up, and the hint moves to 3, which the
            // bounds test then guards.
            if (hint < count && a.name == names.names[std::size_t(hint)]) {
                index = hint;
            } else if (a.name == "RowState") {
                const auto v = parseIntegerText(std::string(text(a.value).toStdString()));
                state = v ? std::uint8_t(*v) : 0;
                continue;
            } else {
                index = names.find(a.name);
            }
            // Attributes that name no field are ignored rather than refused.
            if (index < 0)
                continue;
            hint = index + 1;
            readValue(builder, index, layout.fieldSlots[std::size_t(index)], a.value, m_utf8,
                      m_scratch);
        }
        // Every row owns one group of child rows per nested field, filled below when present.
        std::vector<std::uint32_t> groups;
        for (std::size_t k = 0; k < layout.nestedFields.size(); ++k) {
            Store &child = *store.children[k];
            // A short row can create many groups when the dataset has many nested fields, so the
            // groups are charged as well as the row data.
            charge(sizeof(std::vector<Row>));
            const std::uint32_t g = child.newGroup();
            groups.push_back(g);
            // The row stores just the group's number in the child store, not the child rows. The
            // group exists even when the row has no such child element, so the number always
            // refers to a real, possibly empty, group.
            builder.set(layout.nestedFields[k], g);
        }
        eachChildOf(tag, [&](const Tag &inner) {
            int nested = -1;
            const int field = names.find(inner.name);
            for (std::size_t k = 0; field >= 0 && k < layout.nestedFields.size(); ++k) {
                if (layout.nestedFields[k] == field)
                    nested = int(k);
            }
            // Elements that match no field, or a field that isn't a dataset, are skipped whole.
            if (nested < 0) {
                skipElement(inner);
                return;
            }
            if (inner.selfClosing)
                return;
            open();
            const std::string_view elementName = inner.name;
            Store &child = *store.children[std::size_t(nested)];
            std::vector<Row> rows;
            readRows(child, names.children[std::size_t(nested)], rows, elementName, false);
            // Appends instead of assigning, so a nested field whose element occurs twice in one
            // row collects the rows of both in their order.
            auto &target = child.groups[groups[std::size_t(nested)]];
            for (Row &r : rows)
                target.push_back(std::move(r));
        });
        charge(builder.size() + sizeof(Row));
        Row row = builder.finish();
        row.state = state;
        group.push_back(std::move(row));
    });
}

// Runs once all rows are in. It numbers the rows of each group from 1 in storage order, drops sort
// fields whose number lies outside the definitions, and does the same for every child store. The
// range check has to wait until here because the order may be read before the field count is
// final.
void Reader::finishStore(Store &store)
{
    for (std::vector<Row> &group : store.groups) {
        std::uint32_t ordinal = 1;
        for (Row &r : group)
            r.ordinal = ordinal++;
    }
    std::vector<OrderField> order;
    for (const OrderField &o : store.defaultOrder) {
        if (o.field >= 0 && o.field < store.defs.size())
            order.push_back(o);
    }
    store.defaultOrder = order;
    for (auto &child : store.children)
        finishStore(*child);
}

// Drives the parse: an optional DATAPACKET wrapper, then METADATA or the caller's fields, then
// ROWDATA, then the final numbering. Any failure is thrown and the partly filled store is released
// with it. Nothing after the last expected end tag is looked at.
std::unique_ptr<Store> Reader::read(const FieldDefs *fieldsWithoutMetadata)
{
    // Sized before any element is opened. The depth never passes MaxOpenElements, so no index runs
    // off the end and no reference is lost to a reallocation.
    m_tags.resize(MaxOpenElements + 2);
    m_builders.resize(MaxOpenElements + 2);
    Tag current;
    next(current);
    bool inPacket = false;
    if (current.kind == Tag::Start && current.name == "DATAPACKET") {
        if (current.selfClosing)
            mismatch();
        inPacket = true;
        open();
        next(current);
    }
    if (current.kind != Tag::Start)
        mismatch();

    std::unique_ptr<Store> store;
    std::shared_ptr<const Schema> schema;
    if (current.name == "METADATA") {
        if (current.selfClosing)
            mismatch();
        const char *metaStart = current.begin;
        // Same metadata bytes as a packet read before: take its parsed form.
        const std::string_view rest(metaStart, std::size_t(m_end - metaStart));
        const std::size_t endPos = rest.find("</METADATA>");
        const char *metaEnd = endPos == std::string_view::npos ? nullptr : metaStart + endPos + 11;
        std::string key;
        if (metaEnd && endPos < SchemaCache::MaxKey) {
            key.reserve(endPos + 2);
            // The encoding is part of the key because the same bytes decode to different names in
            // UTF-8 and ANSI. The depth is part of it because metadata inside a DATAPACKET has one
            // level less before the nesting limit.
            key.push_back(m_utf8 ? 'U' : 'A');
            key.push_back(char('0' + m_depth));
            key.append(rest.substr(0, endPos));
            const auto it = schemaCache.entries.find(key);
            if (it != schemaCache.entries.end()) {
                schema = it->second;
                store = schema->store->cloneEmpty();
                // On a hit the cursor jumps past the end tag. Parsing would have opened and closed
                // the element, so the depth is already right.
                m_p = metaEnd;
            }
        }
        if (!store) {
            auto fresh = std::make_shared<Schema>();
            open();
            store = std::make_unique<Store>();
            Tag &first = m_tags[std::size_t(m_depth)];
            next(first);
            if (first.kind != Tag::Start || first.name != "FIELDS")
                mismatch();
            if (!first.selfClosing) {
                open();
                readFields(*store, fresh->names, 0);
            }
            eachChild("METADATA", [&](const Tag &after) {
                if (after.name == "PARAMS") {
                    const Tag copy = after;
                    readParams(copy, *store, nullptr);
                } else {
                    skipElement(after);
                }
            });
            // Needs the complete field list and has to be in place before the copy for the cache
            // is taken and before any row is read.
            store->layout = Layout::build(store->defs);
            fresh->store = store->cloneEmpty();
            schema = fresh;
            // Packets with a change log are not kept: their logs differ from one to the next.
            if (!key.empty() && m_p == metaEnd && !m_hasChangeLog) {
                if (schemaCache.entries.size() >= SchemaCache::MaxEntries)
                    schemaCache.entries.clear();
                schemaCache.entries.emplace(std::move(key), schema);
            }
        }
        next(current);
        if (current.kind != Tag::Start || current.name != "ROWDATA")
            mismatch();
    } else if (current.name == "ROWDATA") {
        // Without metadata the caller must say which fields the rows hold. An empty list is as
        // useless as none, and both raise the same error.
        if (!fieldsWithoutMetadata || fieldsWithoutMetadata->isEmpty())
            throw DatasetError(QStringLiteral("Datapacket contains no meta data."), 16387);
        store = Store::create(*fieldsWithoutMetadata);
        auto fresh = std::make_shared<Schema>();
        // A std::function because the lambda calls itself for nested datasets. It derives the
        // names that rows should use: attrNameOf replaces the unsuitable characters, then the
        // result is encoded and escaped like the packet, so that it can match the raw attribute
        // names.
        std::function<void(const Store &, LevelNames &)> fill = [&](const Store &s, LevelNames &n) {
            for (const FieldDef &def : s.defs) {
                QByteArray escaped;
                const QString attr = attrNameOf(def.name);
                const QByteArray bytes = m_utf8 ? attr.toUtf8() : toAnsi(attr);
                appendEscaped(escaped,
                              std::string_view(bytes.constData(), std::size_t(bytes.size())));
                addName(n, std::string_view(escaped.constData(), std::size_t(escaped.size())));
            }
            for (std::size_t k = 0; k < s.children.size(); ++k) {
                n.children.emplace_back();
                fill(*s.children[k], n.children.back());
            }
        };
        fill(*store, fresh->names);
        schema = fresh;
    } else {
        mismatch();
    }
    // A reference into the shared schema, which the local pointer keeps alive until the rows are
    // read.
    const LevelNames &names = schema->names;
    if (m_hasChangeLog)
        store->changeLog = m_rawChangeLog;
    else
        store->changeLog.clear();

    // The outermost dataset has exactly one group, number 0.
    store->groups.clear();
    store->groups.emplace_back();
    if (!current.selfClosing) {
        open();
        readRows(*store, names, store->groups[0], "ROWDATA", true);
    }
    if (inPacket)
        expectEnd("DATAPACKET");
    // Must precede the change log below, which copies ordinals; run later, it would number the
    // rows afresh and undo the replacements.
    finishStore(*store);

    // The change log numbers rows in storage order; a modification's new version takes the
    // place of the version it replaced.
    const std::size_t rowCount = store->groups[0].size();
    std::vector<Row> &rows = store->groups[0];
    for (std::size_t i = 0; i + 2 < store->changeLog.size(); i += 3) {
        const std::uint32_t row = store->changeLog[i];
        const std::uint32_t replaced = store->changeLog[i + 1];
        // Row numbers count from 1. A zero as the second number means that no earlier version was
        // replaced; as the first number it is invalid.
        if (row == 0 || row > rowCount || replaced > rowCount)
            invalidParameter();
        // If an entry says that row 3 replaced row 1, row 3 takes ordinal 1. Entries are applied
        // in order, so a later one in which row 5 replaces row 3 passes ordinal 1 on to row 5.
        if (replaced != 0)
            rows[row - 1].ordinal = rows[replaced - 1].ordinal;
    }
    return store;
}

} // namespace

// Entry point: decides on the extent and encoding of the text and parses it with a fresh Reader.
// The bytes must stay in place during the call. The field definitions matter only for a packet
// without METADATA and may be null otherwise.
std::unique_ptr<Store> readPacket(QByteArrayView bytes, const FieldDefs *fieldsWithoutMetadata)
{
    std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    // Looks at the original bytes rather than the shortened text, because a binary header may
    // contain zeros. The check gives such data a clear message instead of a general mismatch.
    if (bytes.size() >= 8) {
        std::uint32_t magic;
        std::uint16_t w1;
        std::uint16_t w2;
        std::memcpy(&magic, bytes.data(), 4);
        std::memcpy(&w1, bytes.data() + 4, 2);
        std::memcpy(&w2, bytes.data() + 6, 2);
        if ((magic == 0xBDE01996u && w1 <= 3 && w2 <= 3) || magic == 0xABCDu)
            throw DatasetError(
                QStringLiteral("Binary data packets are not supported; the packet must be XML."));
    }
    bool utf8 = false;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        // A byte order mark settles the encoding by itself: no declaration is consulted and the
        // text is not validated. It is removed because next expects a tag after any blanks.
        utf8 = true;
        text = text.substr(3);
    } else {
        // A declaration with encoding="UTF-8" counts only when the whole text is valid UTF-8.
        std::size_t i = 0;
        while (i < text.size() && isSkipped(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.substr(i, 5) == "<?xml") {
            const std::size_t close = text.find("?>", i);
            if (close != std::string_view::npos) {
                const std::string_view decl = text.substr(i + 5, close - i - 5);
                std::size_t k = 0;
                // Goes through the name="value" pairs of the declaration and stops at the first
                // one that is malformed, keeping what was found up to then. Without a valid UTF-8
                // declaration the packet is read as ANSI.
                while (k < decl.size()) {
                    while (k < decl.size() && isSkipped(static_cast<unsigned char>(decl[k])))
                        ++k;
                    const std::size_t nameStart = k;
                    while (k < decl.size() && decl[k] != '=' &&
                           !isSkipped(static_cast<unsigned char>(decl[k])))
                        ++k;
                    const std::string_view name = decl.substr(nameStart, k - nameStart);
                    while (k < decl.size() && isSkipped(static_cast<unsigned char>(decl[k])))
                        ++k;
                    if (k >= decl.size() || decl[k] != '=')
                        break;
                    ++k;
                    while (k < decl.size() && isSkipped(static_cast<unsigned char>(decl[k])))
                        ++k;
                    if (k >= decl.size() || decl[k] != '"')
                        break;
                    const std::size_t valueEnd = decl.find('"', k + 1);
                    if (valueEnd == std::string_view::npos)
                        break;
                    const std::string_view value = decl.substr(k + 1, valueEnd - k - 1);
                    if (sameNoCase(name, "encoding") && sameNoCase(value, "UTF-8"))
                        utf8 = validUtf8(text);
                    k = valueEnd + 1;
                }
            }
        }
    }
    // A fixed 64 MB plus 64 bytes for each byte of text: a packet of 1 MB may use 128 MB for rows
    // and groups before charge raises the memory error. The fixed part leaves room for small
    // packets with wide rows.
    const std::size_t budget = std::size_t(64) * 1024 * 1024 + text.size() * 64;
    Reader reader(text, utf8, budget);
    return reader.read(fieldsWithoutMetadata);
}

} // namespace plat::detail
