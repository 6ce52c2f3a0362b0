#include "shell/TaxCodeMap.h"

#include "platform/dataset/ClientDataSet.h"
#include "shell/Verification.h"
#include "support/OptionsFile.h"

QString GetTaxCode(const QString &optionsFile, const QString &oCode, const QString &aType)
{
    const QString resultColumn =
        aType == QLatin1String("PHTax") ? QStringLiteral("SLTax") : QStringLiteral("PHTax");
    plat::Variant taxList;
    ReadOptionValue(optionsFile, QStringLiteral("TaxList"), taxList);
    plat::ClientDataSet map;
    map.SetXMLData(taxList.toText());
    map.FieldByName(aType); // an unknown column fails here, before filtering
    map.SetFilter(aType + QLatin1Char('=') + QuotedSql(oCode));
    map.SetFiltered(true);
    if (map.IsEmpty())
        return oCode;
    map.First();
    return map.FieldByName(resultColumn)->AsString();
}
