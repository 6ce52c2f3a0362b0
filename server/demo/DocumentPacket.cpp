/*
 * Turns one document into an XML data packet held in a byte array. The field lists are used twice,
 * first to declare names and types in the metadata and then to label and format the values as row
 * attributes, so both halves agree. Fields and values are matched by position alone. Each value is
 * formatted according to its field's kind and escaped where it is text.
 */
#include "server/demo/DocumentPacket.h"

namespace vantora {

namespace {

// Works in one pass, so the ampersands it writes are not escaped again. Line breaks and tabs
// become character references because an XML parser turns literal ones inside an attribute into
// spaces.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\r':
            out += QLatin1String("&#013;");
            break;
        case '\n':
            out += QLatin1String("&#010;");
            break;
        case '\t':
            out += QLatin1String("&#009;");
            break;
        case '\\':
            out += QLatin1String("&#092;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Wide text holds ASCII only: every UTF-16 unit from 128 up is a decimal reference.
QString wideEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The markup characters are escaped first. In the reverse order the ampersand of a finished
    // reference would itself be escaped. For example, 金 is U+91D1 and comes out as &#37329;.
    for (const QChar c : escaped(text)) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QStringLiteral("&#%1;").arg(c.unicode());
    }
    return out;
}

QString fieldElements(const QList<PacketField> &fields)
{
    QString out;
    for (const PacketField &f : fields) {
        out += QStringLiteral("<FIELD attrname=\"%1\"").arg(f.name);
        switch (f.kind) {
        case PacketField::Kind::String:
            out += QStringLiteral(" fieldtype=\"string\" WIDTH=\"%1\"/>").arg(f.width);
            break;
        case PacketField::Kind::Integer:
            out += QStringLiteral(" fieldtype=\"i4\"/>");
            break;
        case PacketField::Kind::Fixed:
            out += QStringLiteral(" fieldtype=\"fixed\"");
            // A scale of 0 is expressed by leaving DECIMALS out. CurrencyRate, with width 14 and 6
            // decimals, gets both attributes.
            if (f.decimals)
                out += QStringLiteral(" DECIMALS=\"%1\"").arg(f.decimals);
            out += QStringLiteral(" WIDTH=\"%1\"/>").arg(f.width);
            break;
        case PacketField::Kind::Date:
            out += QStringLiteral(" fieldtype=\"date\"/>");
            break;
        case PacketField::Kind::Memo:
            out += QStringLiteral(" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>");
            break;
        case PacketField::Kind::WideString:
            // The width of wide text counts bytes: two per character.
            out += QStringLiteral(" fieldtype=\"string.uni\" WIDTH=\"%1\"/>").arg(2 * f.width);
            break;
        case PacketField::Kind::WideMemo:
            out += QStringLiteral(" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>");
            break;
        }
    }
    return out;
}

QString valueText(const PacketField &field, const plat::Variant &value)
{
    switch (field.kind) {
    case PacketField::Kind::Integer:
        return QString::number(value.toInt64());
    case PacketField::Kind::Fixed:
        // Brought to the scale declared in the metadata, so that the digits agree with DECIMALS.
        return value.toDecimal().rescaled(field.decimals).toString();
    case PacketField::Kind::Date:
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    case PacketField::Kind::WideString:
    case PacketField::Kind::WideMemo:
        return wideEscaped(value.toText());
    default:
        return escaped(value.toText());
    }
}

QString attributes(const QList<PacketField> &fields, const QList<plat::Variant> &values)
{
    QString out;
    for (int i = 0; i < fields.size(); ++i) {
        // A value list shorter than the field list counts as missing at the end, and surplus
        // values are ignored. Name and value go into one arg call on purpose: with chained calls,
        // a "%2" inside the first text would be replaced by the second.
        if (i < values.size() && !values[i].isMissing())
            out +=
                QStringLiteral(" %1=\"%2\"").arg(fields[i].name, valueText(fields[i], values[i]));
    }
    return out;
}

} // namespace

QByteArray writeDocumentPacket(const QList<PacketField> &headerFields,
                               const QList<plat::Variant> &header,
                               const QList<PacketField> &lineFields,
                               const QList<QList<plat::Variant>> &lines)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "
                                 "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    xml += fieldElements(headerFields);
    xml += QStringLiteral("<FIELD attrname=\"sdsDocDetail\" fieldtype=\"nested\"><FIELDS>");
    xml += fieldElements(lineFields);
    xml += QStringLiteral("</FIELDS><PARAMS/></FIELD></FIELDS><PARAMS/></METADATA><ROWDATA><ROW");
    xml += attributes(headerFields, header);
    xml += QStringLiteral("><sdsDocDetail>");
    // The element names repeat the nested field's name, so "sdsDocDetail" must change everywhere
    // together. With no lines the nested element is still written, just empty.
    for (const auto &line : lines)
        xml += QStringLiteral("<ROWsdsDocDetail") + attributes(lineFields, line) +
               QStringLiteral("/>");
    xml += QStringLiteral("</sdsDocDetail></ROW></ROWDATA></DATAPACKET>");
    return xml.toUtf8();
}

} // namespace vantora
