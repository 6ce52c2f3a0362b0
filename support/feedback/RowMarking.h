#pragma once

#include <QString>

namespace plat {
class ClientDataSet;
class GridView;
} // namespace plat

// Sets the field "CHECKED" to `value` ("T" or "F") in the record of every selected row of the
// view, repainting once. The record that was current before is current again afterwards, also
// when a write fails; the failure then reaches the caller.
void MarkSelectedRows(const QString &value, plat::ClientDataSet *dataSet, plat::GridView *view);

// Sets "CHECKED" to `value` in every record of an open dataset, with its controls disabled;
// a closed dataset is left alone. Position and cursor are restored also when a write fails.
void MarkAllRecords(const QString &value, plat::ClientDataSet *dataSet);
