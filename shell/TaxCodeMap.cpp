/*
 * Looks up a tax code in the map stored in the options file, either through a kept copy
 * (TaxCodeMap) or with a fresh read for each call (the free GetTaxCode). Both go through
 * readTaxMap and lookUp; the class adds a file stamp and a table of earlier answers.
 */
#include "shell/TaxCodeMap.h"

#include "platform/dataset/ClientDataSet.h"
#include "shell/Verification.h"
#include "support/OptionsFile.h"

namespace {

std::unique_ptr<plat::ClientDataSet> readTaxMap(const QString &optionsFile)
{
    plat::Variant taxList;
    ReadOptionValue(optionsFile, QStringLiteral("TaxList"), taxList);
    auto map = std::make_unique<plat::ClientDataSet>();
    map->SetXMLData(taxList.toText());
    return map;
}

QString lookUp(plat::ClientDataSet &map, const QString &oCode, const QString &aType)
{
    // The answer comes from the opposite column: "PHTax" gives "SLTax", and "SLTax" gives "PHTax".
    const QString resultColumn =
        aType == QLatin1String("PHTax") ? QStringLiteral("SLTax") : QStringLiteral("PHTax");
    map.FieldByName(aType); // an unknown column fails here, before filtering
    map.SetFilter(aType + QLatin1Char('=') + QuotedSql(oCode));
    map.SetFiltered(true);
    if (map.IsEmpty())
        return oCode;
    map.First();
    return map.FieldByName(resultColumn)->AsString();
}

} // namespace

TaxCodeMap::TaxCodeMap() = default;
TaxCodeMap::~TaxCodeMap() = default;

QString TaxCodeMap::GetTaxCode(const QString &optionsFile, const QString &oCode,
                               const QString &aType)
{
    if (!m_map || optionsFile != m_file || !m_stamp.unchanged(optionsFile))
        load(optionsFile);
    QString key = aType;
    // The zero character keeps the two parts apart: without it, "AB" + "C" and "A" + "BC" would
    // share a key.
    key += QChar(0);
    key += oCode;
    if (const auto found = m_answers.constFind(key); found != m_answers.cend())
        return *found;
    QString answer = lookUp(*m_map, oCode, aType);
    m_answers.insert(key, answer);
    return answer;
}

void TaxCodeMap::load(const QString &optionsFile)
{
    // Dropped before the read: if reading throws, m_map stays empty and the next call loads again
    // instead of answering from the old map.
    m_map.reset();
    m_answers.clear();
    // Taken before the read: a write in between shows as a change at the next call.
    m_stamp.take(optionsFile);
    m_map = readTaxMap(optionsFile);
    m_file = optionsFile;
}

QString GetTaxCode(const QString &optionsFile, const QString &oCode, const QString &aType)
{
    return lookUp(*readTaxMap(optionsFile), oCode, aType);
}
