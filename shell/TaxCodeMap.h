#pragma once

#include <QString>

// Translates a tax code of the other company through the tax map kept under option "TaxList"
// of the options file, read afresh at every call. aType names the map's column that holds
// oCode ("SLTax" or "PHTax"); the answer is the first matching row's other column. A code the
// map does not hold is kept as it is. Fails when the options file cannot be read, "TaxList" is
// missing or empty, or aType names no column of the map.
QString GetTaxCode(const QString &optionsFile, const QString &oCode, const QString &aType);
