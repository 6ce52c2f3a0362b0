#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/FieldType.h"

#include <QList>
#include <QString>

namespace plat {

// A named, typed parameter of a dataset or of a field, kept so that it is written again.
struct PacketParam
{
    QString name;
    Variant value;
    QString packetType; // the packet type the value was read with ("i4", "string", ...)
    bool roundtrip = false;
};

// Definition of one field: what CreateDataSet builds and what a packet's metadata describes.
struct FieldDef
{
    QString name; // at most 31 bytes
    FieldType type = FieldType::Unknown;
    int size = 0;  // width: characters for text, bytes for byte strings, precision for BCD
    int scale = 0; // decimals for BCD and FMTBcd
    // BCD and FMTBcd read without DECIMALS: values keep what the packet gave, up to 16 decimals,
    // and are written again without trailing zeros.
    bool openScale = false;
    bool required = false;
    bool readOnly = false;
    bool hidden = false;
    bool linkField = false;
    bool calculated = false;
    QString subtype; // subtype name as read or written ("Money", "Text", "Autoinc", ...)
    QList<PacketParam> params;
    QList<FieldDef> children; // fields of a nested (DataSet) field

    static FieldDef make(const QString &name, FieldType type, int size = 0, bool required = false)
    {
        FieldDef d;
        d.name = name;
        d.type = type;
        d.size = size;
        d.required = required;
        return d;
    }
};

using FieldDefs = QList<FieldDef>;

} // namespace plat
