#pragma once

#include "platform/dataset/FieldDef.h"
#include "platform/dataset/RecordLayout.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::detail {

// One field of a dataset's default order, as DEFAULT_ORDER carries it.
struct OrderField
{
    int field = 0; // 0-based
    bool descending = false;
    bool caseInsensitive = false;
};

// Rows and packet metadata of one dataset level. The top level has one group of rows; a nested
// level has one group per master row (the master row's nested slot holds the group's index), so
// every version of a master row shares its child rows.
struct Store
{
    FieldDefs defs;
    std::shared_ptr<const Layout> layout;
    std::vector<std::vector<Row>> groups;
    // Per group: an ordinal above every row's of the group, 0 while not known. Appends take their
    // ordinal from it instead of scanning the group.
    std::vector<std::uint32_t> ordinalEnd;
    std::vector<std::unique_ptr<Store>> children; // one per nested field, in field order

    std::vector<std::uint32_t> changeLog; // triples: row, replaced row, kind
    std::int32_t autoInc = 1;
    std::vector<OrderField> defaultOrder; // set explicitly (e.g. read from a packet)
    int orderKey = 0;                     // 0 none, 1 primary key, 2 unique key
    QList<PacketParam> params;            // every other parameter, written again

    // An empty store for these definitions, nested levels included.
    static std::unique_ptr<Store> create(const FieldDefs &defs);
    // The same metadata without rows.
    std::unique_ptr<Store> cloneEmpty() const;
    std::uint32_t newGroup()
    {
        groups.emplace_back();
        return std::uint32_t(groups.size() - 1);
    }
    int autoIncField() const;
    // An ordinal above every row's of the group, for a row added at its end.
    std::uint32_t takeEndOrdinal(std::size_t group);
    // Rows at or after an ordinal moved up by one to make room for an inserted row.
    void shiftOrdinals(std::size_t group, std::uint32_t from);
};

inline std::unique_ptr<Store> Store::create(const FieldDefs &defs)
{
    auto store = std::make_unique<Store>();
    store->defs = defs;
    store->layout = Layout::build(defs);
    for (int index : store->layout->nestedFields)
        store->children.push_back(create(defs[index].children));
    return store;
}

inline std::unique_ptr<Store> Store::cloneEmpty() const
{
    auto store = std::make_unique<Store>();
    store->defs = defs;
    store->layout = layout;
    store->changeLog = changeLog;
    store->autoInc = autoInc;
    store->defaultOrder = defaultOrder;
    store->orderKey = orderKey;
    store->params = params;
    for (const auto &child : children)
        store->children.push_back(child->cloneEmpty());
    return store;
}

inline int Store::autoIncField() const
{
    for (int i = 0; i < defs.size(); ++i) {
        if (defs[i].type == FieldType::AutoInc)
            return i;
    }
    return -1;
}

inline std::uint32_t Store::takeEndOrdinal(std::size_t group)
{
    if (ordinalEnd.size() <= group)
        ordinalEnd.resize(groups.size(), 0);
    std::uint32_t &end = ordinalEnd[group];
    if (end == 0) {
        end = 1;
        for (const Row &r : groups[group])
            end = std::max(end, r.ordinal + 1);
    }
    return end++;
}

inline void Store::shiftOrdinals(std::size_t group, std::uint32_t from)
{
    for (Row &r : groups[group]) {
        if (r.ordinal >= from)
            ++r.ordinal;
    }
    if (group < ordinalEnd.size() && ordinalEnd[group] != 0)
        ++ordinalEnd[group];
}

} // namespace plat::detail
