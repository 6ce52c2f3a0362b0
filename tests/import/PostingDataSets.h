#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <QHash>
#include <QString>
#include <memory>

// The document tables exactly as the two document windows declare them, opened empty: the stock
// documents of the sales and purchase window and the account documents of the customer and
// supplier window, lines nested in sdsDocDetail.
std::unique_ptr<plat::ClientDataSet> makeStockDocuments();
std::unique_ptr<plat::ClientDataSet> makeAccountDocuments();
plat::ClientDataSet *linesOf(plat::ClientDataSet &master);

using Values = QHash<QString, plat::Variant>;

// Appends and posts one row with the given field values (field names without regard to case).
void appendRow(plat::ClientDataSet &dataSet, const Values &values);

// A decimal value from its text, e.g. money("15.50").
plat::Variant money(const char *text);
// A blob value holding the text's bytes.
plat::Variant bytes(const char *text);
