#pragma once

#include "platform/core/Variant.h"
#include "platform/dataset/FieldDef.h"

#include <QString>

namespace plat {

class ClientDataSet;

// One field of an open dataset: reads and writes the value of the dataset's current record.
// Fields belong to their dataset and live while it is open.
class Field
{
public:
    Field(ClientDataSet *dataSet, int index, const FieldDef &def);

    ClientDataSet *DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    const FieldDef &Def() const { return m_def; }
    const QString &FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    bool ReadOnly() const { return m_def.readOnly; }

    // Shown by grids in place of the name when not empty.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    // Display format of numeric fields (e.g. ",0.00;(,0.00)"); empty for none.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Default of a new record's value (e.g. "String" for an options row's TYPE).
    const Variant &DefaultExpression() const { return m_default; }
    void SetDefaultExpression(const Variant &value) { m_default = value; }

    // The value of the current record: Null when it holds none. Fails on a closed dataset or
    // when there is no current record.
    Variant Value() const;
    // Sets the value of the current record; the dataset must be in edit or insert mode. The value
    // is converted to the field's type (ConversionError when it cannot be); text is cut to the
    // field's width; Empty and Null clear the field.
    void SetValue(const Variant &value);
    bool IsNull() const;
    void Clear() { SetValue(Variant::null()); }

    // Typed access with the conversions of Variant: AsString gives the empty text for Null;
    // blobs give their bytes as text through the ANSI code page (WideMemo as UTF-16).
    QString AsString() const;
    void SetAsString(const QString &text);
    Currency AsCurrency() const;
    bool AsBoolean() const;
    std::int64_t AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &bytes);

    // The child table of a nested (DataSet) field: it shows the current master record's rows.
    ClientDataSet *NestedDataSet() const;

private:
    ClientDataSet *m_dataSet;
    int m_index;
    FieldDef m_def;
    QString m_displayLabel;
    QString m_displayFormat;
    Variant m_default;
};

} // namespace plat
