#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <functional>

// Small fixtures shared by the dataset suites.

// The tax map's fields: an auto-increment number and two codes of ten characters.
inline void defineTaxMap(plat::ClientDataSet &ds)
{
    ds.FieldDefsList() = {plat::FieldDef::make("Seq", plat::FieldType::AutoInc),
                          plat::FieldDef::make("SLTax", plat::FieldType::String, 10),
                          plat::FieldDef::make("PHTax", plat::FieldType::String, 10)};
    ds.CreateDataSet();
}

inline void appendTax(plat::ClientDataSet &ds, const QString &sl, const QString &ph)
{
    ds.Append();
    ds.FieldByName("SLTax")->SetAsString(sl);
    ds.FieldByName("PHTax")->SetAsString(ph);
    ds.Post();
}

// The message of the exception of type E that `work` raises, or "<no exception>", so a QCOMPARE
// shows what happened instead.
template <class E> QString failureMessage(const std::function<void()> &work)
{
    try {
        work();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
