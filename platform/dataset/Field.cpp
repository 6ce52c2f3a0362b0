/*
 * Gives typed access to one field of a dataset's current record. Reads and writes go through Value
 * and SetValue to the dataset's implementation by field index, so a Field keeps no copy of the
 * data. NestedDataSet creates the child of a nested field on the first request and finds it again
 * later.
 */
#include "platform/dataset/Field.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/dataset/ClientDataSetImpl.h"

namespace plat {

Field::Field(ClientDataSet *dataSet, int index, const FieldDef &def)
    : m_dataSet(dataSet), m_index(index), m_def(def)
{
}

Variant Field::Value() const
{
    return m_dataSet->d->value(m_index);
}

void Field::SetValue(const Variant &value)
{
    m_dataSet->d->setValue(m_index, value);
}

bool Field::IsNull() const
{
    return Value().isMissing();
}

QString Field::AsString() const
{
    const Variant v = Value();
    if (v.type() == VarType::Bytes)
        return fromAnsi(v.toBytes());
    return v.toText();
}

void Field::SetAsString(const QString &text)
{
    SetValue(Variant(text));
}

Currency Field::AsCurrency() const
{
    return Value().toCurrency();
}

bool Field::AsBoolean() const
{
    return Value().toBoolean();
}

std::int64_t Field::AsLargeInt() const
{
    const Variant v = Value();
    return v.isMissing() ? 0 : v.toInt64();
}

int Field::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

double Field::AsFloat() const
{
    const Variant v = Value();
    return v.isMissing() ? 0.0 : v.toDouble();
}

QByteArray Field::AsBytes() const
{
    const Variant v = Value();
    // A missing value gives an empty array, just as an empty value would; IsNull tells the two
    // apart.
    if (v.isMissing())
        return {};
    if (v.type() == VarType::Bytes)
        return v.toBytes();
    return toAnsi(v.toText());
}

void Field::SetAsBytes(const QByteArray &bytes)
{
    SetValue(Variant(bytes));
}

ClientDataSet *Field::NestedDataSet() const
{
    if (m_def.type != FieldType::DataSet)
        return nullptr;
    ClientDataSet::Impl *md = m_dataSet->d.get();
    // The key is the upper-cased name, so spellings that differ only in the case of a-z lead to
    // the same child.
    const QString key = upperAsciiLetters(m_def.name);
    auto it = md->children.find(key);
    if (it != md->children.end())
        return it->second;
    auto *child = new ClientDataSet(m_dataSet);
    child->d->master = m_dataSet;
    child->d->masterFieldName = m_def.name;
    child->d->logChanges = false;
    md->children.emplace(key, child);
    md->bindChildren();
    return child;
}

} // namespace plat
