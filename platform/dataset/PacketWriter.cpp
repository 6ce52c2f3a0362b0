/*
 * Turns a store into a complete XML data packet built in one byte buffer. writePacket first runs
 * check over the whole field tree, and later steps rely on it because they append packet type
 * names without testing them. The metadata follows (fields, then parameters) and after it the
 * rows, with each method appending to the shared buffer, so the order of calls is the order of the
 * document. Nested datasets go through the same methods recursively, each with its own child
 * store.
 */
#include "platform/dataset/PacketWriter.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/PacketCodec.h"

#include <algorithm>

namespace plat::detail {

namespace {

// The top level counts as depth 0, so 63 levels of datasets below it pass and a 64th makes check
// throw.
constexpr int MaxNesting = 63;

// Parameters written as attributes of PARAMS (or of a FIELD); every other one is a PARAM element.
bool isAttributeParam(const QString &name)
{
    static const char *const names[] = {
        "DEFAULT_ORDER", "PRIMARY_KEY",   "UNIQUE_KEY", "CHANGE_LOG", "AUTOINCVALUE", "LCID",
        "READONLY",      "DATASET_DELTA", "DELTA",      "SERVER_COL", "TABLENAME",    "TYPENAME",
        "SUBTYPE",       "DECIMALS",      "WIDTH",      "UPDATEMODE", "MD_SEMANTICS", "CALCULATED",
        "MINVALUE",      "MAXVALUE",      "DEFVALUE"};
    for (const char *n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The converted bytes stay in a local because the view passed on does not own them.
void appendUtf8Escaped(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Only the value is escaped. The name goes out as given, so it must already be a valid XML name.
void appendAttr(QByteArray &out, const char *name, const QString &value)
{
    out.append(' ');
    out.append(name);
    out.append("=\"");
    appendUtf8Escaped(out, value);
    out.append('"');
}

// Writes just the text between the quotes. A missing value writes nothing, which leaves the
// caller's attribute empty rather than absent. A typed value is encoded as if it were a field of a
// row, with plain text as the fallback.
void appendParamValue(QByteArray &out, const PacketParam &param)
{
    if (param.value.isMissing())
        return;
    const QByteArray type = param.packetType.toLatin1();
    const std::string_view t(type.constData(), std::size_t(type.size()));
    if (param.packetType.isEmpty() ||
        param.packetType.compare(u"string", Qt::CaseInsensitive) == 0) {
        // Text with no type or type "string" passes through the ANSI code page first, so it is
        // limited to what that page can hold. Only "string.uni" takes the wide route below.
        appendAnsiAsUtf8(out, toAnsi(param.value.toText()));
        return;
    }
    if (param.packetType.compare(u"string.uni", Qt::CaseInsensitive) == 0) {
        appendWide(out, param.value.toText());
        return;
    }
    const auto kind = typeFromPacket(t, QString());
    // Unknown types, datasets, types without a packet name and arrays have no single-field
    // encoding here, so their text form is written.
    if (!kind || *kind == FieldType::DataSet || !packetTypeName(*kind) ||
        param.packetType.contains(QLatin1String("Array"), Qt::CaseInsensitive)) {
        appendUtf8Escaped(out, param.value.toText());
        return;
    }
    // A one-field layout and row are built only to reuse the conversion and formatting of real row
    // data. The name "P" never reaches the output.
    FieldDef def = FieldDef::make(QStringLiteral("P"), *kind);
    // The scale comes from the decimal itself, so a value held with scale 2 gets a field of scale
    // 2. Other kinds of value get scale 0.
    if (*kind == FieldType::BCD)
        def.scale = param.value.type() == VarType::Decimal ? param.value.toDecimal().scale() : 0;
    try {
        const Variant v = convertForField(def, param.value);
        const auto layout = Layout::build(FieldDefs{def});
        RowBuilder b;
        b.reset(*layout);
        encodeValue(b, *layout, 0, v);
        const Row r = b.finish();
        if (hasValue(*layout, r.data.get(), 0))
            appendValue(out, layout->fieldSlots[0], r.data.get());
    } catch (const Exception &) {
        // A value that does not fit its declared type is written as text, so one odd parameter
        // does not stop the whole packet.
        appendUtf8Escaped(out, param.value.toText());
    }
}

class Writer
{
public:
    QByteArray out;

    void check(const FieldDefs &defs, int depth)
    {
        // Tested before the fields of this level are visited, which also bounds the recursion of
        // the methods that run after check.
        if (depth > MaxNesting)
            throw DatasetError(QStringLiteral("Operation not applicable."), 10756);
        for (const FieldDef &def : defs) {
            if (!packetTypeName(def.type))
                throw DatasetError(QStringLiteral("Fieldtype not supported for XML."), 16400);
            if (def.type == FieldType::DataSet)
                check(def.children, depth + 1);
        }
    }

    void fields(const Store &store)
    {
        out.append("<FIELDS>");
        for (int i = 0; i < store.defs.size(); ++i)
            field(store, i);
        out.append("</FIELDS>");
    }

    // All attributes must be written before the tag is closed. A dataset field then holds its
    // child's fields and parameters, another field holds only its PARAM elements, and a field with
    // neither becomes an empty tag.
    void field(const Store &store, int index)
    {
        const FieldDef &def = store.defs[index];
        const QString attr = attrNameOf(def.name);
        out.append("<FIELD");
        // When the name has to change to serve as an attribute name, fieldname keeps the real one.
        // Otherwise attrname alone is enough.
        if (attr != def.name)
            appendAttr(out, "fieldname", def.name);
        appendAttr(out, "attrname", attr);
        out.append(" fieldtype=\"");
        out.append(packetTypeName(def.type));
        out.append('"');
        // An AutoInc field is marked read-only whatever its own flag says.
        if (def.readOnly || def.type == FieldType::AutoInc)
            out.append(" readonly=\"true\"");
        if (def.required)
            out.append(" required=\"true\"");
        if (def.hidden)
            out.append(" hidden=\"true\"");
        if (def.linkField)
            out.append(" linkfield=\"true\"");
        // Bytes gets its WIDTH here, ahead of SUBTYPE; the other types get theirs after DECIMALS.
        if (def.type == FieldType::Bytes && def.size != 0) {
            out.append(" WIDTH=\"");
            appendInteger(out, def.size);
            out.append('"');
        }
        const QString subtype = subtypeFor(def);
        if (!subtype.isEmpty())
            appendAttr(out, "SUBTYPE", subtype);
        const bool bcd = def.type == FieldType::BCD || def.type == FieldType::FMTBcd;
        // A scale of 0 or an open scale is expressed by leaving DECIMALS out.
        if (bcd && def.scale != 0 && !def.openScale) {
            out.append(" DECIMALS=\"");
            appendInteger(out, def.scale);
            out.append('"');
        }
        // Zero means that no WIDTH attribute is written.
        int width = 0;
        switch (def.type) {
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::VarBytes:
            width = def.size;
            break;
        case FieldType::Guid:
            width = 38;
            break;
        case FieldType::WideString:
        case FieldType::FixedWideChar:
            // Two bytes per UTF-16 unit: a size of 20 gives WIDTH 40.
            width = def.size * 2;
            break;
        case FieldType::BCD:
        case FieldType::FMTBcd:
            // Sizes from 1 to 32 are kept; anything else, such as 0 or 40, becomes 32.
            width = (def.size >= 1 && def.size <= 32) ? def.size : 32;
            break;
        default:
            if (isBlobType(def.type))
                width = def.size;
            break;
        }
        if (width != 0) {
            out.append(" WIDTH=\"");
            appendInteger(out, width);
            out.append('"');
        }
        if (def.calculated)
            out.append(" CALCULATED=\"1\"");
        // This call writes into the tag that is still open, so it must come before any '>' below.
        // The returned pointers refer to def.params.
        const QList<const PacketParam *> elements = paramAttributes(def.params);
        if (def.type == FieldType::DataSet) {
            out.append('>');
            // Child stores are numbered by nested field, not by field: if fields 1 and 3 are the
            // datasets, there are two children.
            const Store &child = *store.children[std::size_t(
                store.layout->fieldSlots[std::size_t(index)].nestedIndex)];
            fields(child);
            params(child, false);
            paramElements(elements);
            out.append("</FIELD>");
        } else if (!elements.isEmpty()) {
            out.append('>');
            paramElements(elements);
            out.append("</FIELD>");
        } else {
            out.append("/>");
        }
    }

    // Writes the parameters that stand as attributes and returns those that need an element.
    QList<const PacketParam *> paramAttributes(const QList<PacketParam> &list)
    {
        QList<const PacketParam *> elements;
        for (const PacketParam &p : list) {
            // FIELDPROPS is dropped in both forms, attribute and element.
            if (p.name.compare(u"FIELDPROPS", Qt::CaseInsensitive) == 0)
                continue;
            if (isAttributeParam(p.name)) {
                out.append(' ');
                appendUtf8Escaped(out, p.name);
                out.append("=\"");
                appendParamValue(out, p);
                out.append('"');
            } else {
                elements.push_back(&p);
            }
        }
        return elements;
    }

    void paramElements(const QList<const PacketParam *> &elements)
    {
        for (const PacketParam *p : elements) {
            out.append("<PARAM");
            appendAttr(out, "Name", p->name);
            out.append(" Value=\"");
            appendParamValue(out, *p);
            out.append('"');
            // No Type is written for "string", since an absent type and "string" encode the value
            // in the same way.
            if (!p->packetType.isEmpty() &&
                p->packetType.compare(u"string", Qt::CaseInsensitive) != 0)
                appendAttr(out, "Type", p->packetType);
            if (p->roundtrip)
                out.append(" Roundtrip=\"True\"");
            out.append("/>");
        }
    }

    // Used for the packet and for each nested dataset. As in field, attributes come first and
    // parameters that need an element follow once the tag is closed.
    void params(const Store &store, bool topLevel)
    {
        out.append("<PARAMS");
        if (!store.defaultOrder.empty()) {
            auto list = [&](const char *name, bool withFlags) {
                out.append(' ');
                out.append(name);
                out.append("=\"");
                bool firstItem = true;
                for (const OrderField &o : store.defaultOrder) {
                    // Field numbers are written from 1, with the flags added as high bits, so a
                    // field number must stay below 16384. Field 2 ignoring case gives 3 + 16384 =
                    // 16387.
                    int v = o.field + 1;
                    if (withFlags) {
                        v += o.descending ? 32768 : 0;
                        v += o.caseInsensitive ? 16384 : 0;
                    }
                    if (!firstItem)
                        out.append(' ');
                    firstItem = false;
                    // The sum is written as a signed 16-bit number: field 0 descending is 1 +
                    // 32768 = 32769, which comes out as -32767.
                    appendInteger(out, std::int16_t(std::uint16_t(v)));
                }
                out.append('"');
            };
            list("DEFAULT_ORDER", true);
            // The key attribute repeats the fields of the default order without flags, so a key is
            // written only when there is a default order.
            if (store.orderKey == 1)
                list("PRIMARY_KEY", false);
            else if (store.orderKey == 2)
                list("UNIQUE_KEY", false);
        }
        // Nested datasets never write a change log. In writePacket the same test on the top store
        // also turns on row states.
        if (topLevel && !store.changeLog.empty()) {
            out.append(" CHANGE_LOG=\"");
            for (std::size_t i = 0; i < store.changeLog.size(); ++i) {
                if (i)
                    out.append(' ');
                appendInteger(out, std::int32_t(store.changeLog[i]));
            }
            out.append('"');
        }
        if (store.autoIncField() >= 0) {
            out.append(" AUTOINCVALUE=\"");
            appendInteger(out, store.autoInc);
            out.append('"');
        }
        const QList<const PacketParam *> elements = paramAttributes(store.params);
        if (elements.isEmpty()) {
            out.append("/>");
            return;
        }
        out.append('>');
        paramElements(elements);
        out.append("</PARAMS>");
    }

    // Live rows in the default order (storage order when none was set).
    std::vector<std::uint32_t> liveRows(const Store &store, const std::vector<Row> &rows)
    {
        // Sorts indexes instead of rows, so the const rows stay where they are.
        std::vector<std::uint32_t> order;
        order.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].live())
                order.push_back(std::uint32_t(i));
        }
        const Layout &l = *store.layout;
        // The first order field that differs decides. The ordinal breaks ties, and decides alone
        // when there is no default order.
        auto less = [&](std::uint32_t x, std::uint32_t y) {
            for (const OrderField &o : store.defaultOrder) {
                int c = compareField(l, o.field, rows[x].data.get(), rows[y].data.get(),
                                     o.caseInsensitive);
                if (o.descending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return rows[x].ordinal < rows[y].ordinal;
        };
        // Rows already in order, found in one pass, skip the sort.
        if (!std::is_sorted(order.begin(), order.end(), less))
            std::stable_sort(order.begin(), order.end(), less);
        return order;
    }

    // Mirrors the tree of stores so that names are escaped once, not for every row. attrs is
    // indexed by field, nested fields included; children is indexed like Store::children.
    struct Names
    {
        std::vector<QByteArray> attrs;
        std::vector<Names> children;
    };

    static Names namesOf(const Store &store)
    {
        Names n;
        // Row attributes and nested elements carry the name as the attrname attribute spells it,
        // escapes included: a raw "&" or quote would end the name or the tag early.
        for (const FieldDef &def : store.defs) {
            QByteArray name;
            appendUtf8Escaped(name, attrNameOf(def.name));
            n.attrs.push_back(name);
        }
        for (const auto &child : store.children)
            n.children.push_back(namesOf(*child));
        return n;
    }

    // With states, every row is written in stored order, including those that are not live.
    // Without states, only live rows are written, in the default order.
    void rows(const Store &store, const Names &names, const std::vector<Row> &rows, bool withStates,
              const QByteArray &rowName)
    {
        const Layout &l = *store.layout;
        auto one = [&](const Row &row) {
            const char *data = row.data.get();
            out.append('<');
            out.append(rowName);
            // State 0 is expressed by leaving the attribute out.
            if (withStates && row.state != 0) {
                out.append(" RowState=\"");
                appendInteger(out, row.state);
                out.append('"');
            }
            for (int i = 0; i < l.fieldCount; ++i) {
                const FieldSlot &slot = l.fieldSlots[std::size_t(i)];
                // A field without a value gets no attribute, which keeps it apart from a value
                // whose text is empty. Nested fields follow as elements after the start tag.
                if (slot.kind == SlotKind::Nested || !hasValue(l, data, i))
                    continue;
                out.append(' ');
                out.append(names.attrs[std::size_t(i)]);
                out.append("=\"");
                appendValue(out, slot, data);
                out.append('"');
            }
            if (l.nestedFields.empty()) {
                out.append("/>");
                return;
            }
            out.append('>');
            for (std::size_t k = 0; k < l.nestedFields.size(); ++k) {
                const int index = l.nestedFields[k];
                const Store &child = *store.children[k];
                const QByteArray &element = names.attrs[std::size_t(index)];
                // The element is written even when the nested field has no value, so each row
                // shows every nested dataset, if only as an empty element.
                out.append('<');
                out.append(element);
                out.append('>');
                if (hasValue(l, data, index)) {
                    // The parent row holds the number of a row group in the child store, not the
                    // rows themselves. A number past the last group leaves the element empty.
                    const auto g =
                        loadAt<std::uint32_t>(data + l.fieldSlots[std::size_t(index)].offset);
                    if (g < child.groups.size())
                        this->rows(child, names.children[k], child.groups[g], false,
                                   "ROW" + element);
                }
                out.append("</");
                out.append(element);
                out.append('>');
            }
            out.append("</");
            out.append(rowName);
            out.append('>');
        };
        if (withStates) {
            for (const Row &row : rows)
                one(row);
        } else {
            for (std::uint32_t i : liveRows(store, rows))
                one(rows[i]);
        }
    }
};

} // namespace

QByteArray writePacket(const Store &store)
{
    Writer w;
    w.check(store.defs, 0);
    // Only a reserve to limit regrowth, so it need not be exact: 1000 rows of 100 bytes give
    // 201024. Nested rows are not counted.
    std::size_t estimate = 1024;
    for (const auto &group : store.groups) {
        for (const Row &r : group)
            estimate += r.size * 2;
    }
    w.out.reserve(qsizetype(estimate));
    w.out.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET "
                 "Version=\"2.0\"><METADATA>");
    w.fields(store);
    w.params(store, true);
    w.out.append("</METADATA><ROWDATA>");
    const Writer::Names names = Writer::namesOf(store);
    // The top store's rows are in group 0. With no groups, ROWDATA is still written but stays
    // empty.
    if (!store.groups.empty())
        w.rows(store, names, store.groups[0], !store.changeLog.empty(), "ROW");
    w.out.append("</ROWDATA></DATAPACKET>");
    return w.out;
}

} // namespace plat::detail
