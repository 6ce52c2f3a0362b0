/*
 * Reads three number formats from the options file, applies them to the FMTBcd and Float columns
 * of a data set and returns them to the caller.
 */
#include "shell/DisplayFormats.h"

#include "platform/dataset/ClientDataSet.h"
#include "support/OptionsFile.h"

namespace {

QString readOption(const QString &optionsFile, const QString &key)
{
    plat::Variant value;
    ReadOptionValue(optionsFile, key, value);
    return value.toText();
}

} // namespace

DisplayFormats SetDisplayFormat(const QString &optionsFile, plat::ClientDataSet &Acds)
{
    const DisplayFormats formats{
        readOption(optionsFile, QStringLiteral("DisplayFormatQty")),
        readOption(optionsFile, QStringLiteral("DisplayFormatUnitPrice")),
        readOption(optionsFile, QStringLiteral("DisplayFormatAccountValue")),
    };
    const plat::FieldDefs &defs = Acds.FieldDefsList();
    // Definitions and fields are paired by index, so the loop stops at the shorter list.
    for (int i = 0; i < Acds.FieldCount() && i < defs.size(); ++i) {
        const plat::FieldDef &def = defs.at(i);
        if (def.type != plat::FieldType::FMTBcd && def.type != plat::FieldType::Float)
            continue;
        // Compared in upper case, so UnitPrice matches too; a numeric column of any other name
        // gets the amount format.
        const QString name = def.name.toUpper();
        const QString &format = name == QLatin1String("QTY")         ? formats.qty
                                : name == QLatin1String("UNITPRICE") ? formats.unitPrice
                                                                     : formats.amount;
        Acds.Fields(i)->SetDisplayFormat(format);
    }
    return formats;
}
