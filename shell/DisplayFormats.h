#pragma once

#include <QString>

namespace plat {
class ClientDataSet;
}

// The three display formats of the options file.
struct DisplayFormats
{
    QString qty;       // "DisplayFormatQty"
    QString unitPrice; // "DisplayFormatUnitPrice"
    QString amount;    // "DisplayFormatAccountValue"
};

// Reads the formats (an absent option gives the empty text) and gives every Float or FMTBcd
// field its format: QTY the quantity format, UNITPRICE the unit-price format, any other the
// amount format. Fields are paired with their definitions by position.
DisplayFormats SetDisplayFormat(const QString &optionsFile, plat::ClientDataSet &Acds);
