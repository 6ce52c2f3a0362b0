#pragma once

#include "platform/dataset/FieldDef.h"
#include "platform/dataset/RecordLayout.h"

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

} // namespace plat::detail
