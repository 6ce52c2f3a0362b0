/*
 * Mirrors the server's object tree with wrappers, each holding the real object and a reference to
 * the one RecordingBizApp. A logged call first goes to record(), which writes the line, runs the
 * test's hook and may throw, and only then to the server, so a failing call never reaches it.
 * Finding an object, dataset or field returns a further wrapper, which keeps the recording going
 * down to single field writes. The wrappers refer to the app without owning it, so it must outlive
 * them.
 */
#include "RecordingBizApp.h"

#include "platform/automation/AutomationError.h"

namespace {

// Puts the type before the text, so that a log line tells apart values that read the same but were
// sent as different types.
QString describe(const plat::Variant &value)
{
    return plat::Variant::typeName(value.type()) + QLatin1Char(' ') + value.toText();
}

// Logs writes only; reading a name or value passes through without a line. The prefix is the
// dataset's and field's names, such as "MainDataSet.CODE".
class Field final : public plat::IServerField
{
public:
    Field(RecordingBizApp &app, QString prefix, std::shared_ptr<plat::IServerField> inner)
        : m_app(app), m_prefix(std::move(prefix)), m_inner(std::move(inner))
    {
    }
    QString FieldName() const override { return m_inner->FieldName(); }
    QString AsString() const override { return m_inner->AsString(); }
    void SetAsString(const QString &text) override
    {
        m_app.record(m_prefix + QStringLiteral(" AsString ") + text);
        m_inner->SetAsString(text);
    }
    plat::Variant Value() const override { return m_inner->Value(); }
    void SetValue(const plat::Variant &value) override
    {
        m_app.record(m_prefix + QStringLiteral(" Value ") + describe(value));
        m_inner->SetValue(value);
    }

private:
    RecordingBizApp &m_app;
    QString m_prefix;
    std::shared_ptr<plat::IServerField> m_inner;
};

class DataSet final : public plat::IServerDataSet
{
public:
    DataSet(RecordingBizApp &app, QString name, std::shared_ptr<plat::IServerDataSet> inner)
        : m_app(app), m_name(std::move(name)), m_inner(std::move(inner))
    {
    }
    // Each call makes a new wrapper and a new line, even for a field found before. The line reads
    // "MainDataSet.FindField CODE", so a search for "MainDataSet.CODE" finds the writes to the
    // field and not the lookup.
    std::shared_ptr<plat::IServerField> FindField(const QString &name) override
    {
        m_app.record(m_name + QStringLiteral(".FindField ") + name);
        return std::make_shared<Field>(m_app, m_name + QLatin1Char('.') + name,
                                       m_inner->FindField(name));
    }
    void Append() override
    {
        m_app.record(m_name + QStringLiteral(".Append"));
        m_inner->Append();
    }
    void Post() override
    {
        m_app.record(m_name + QStringLiteral(".Post"));
        m_inner->Post();
    }
    void DisableControls() override
    {
        m_app.record(m_name + QStringLiteral(".DisableControls"));
        m_inner->DisableControls();
    }
    void EnableControls() override
    {
        m_app.record(m_name + QStringLiteral(".EnableControls"));
        m_inner->EnableControls();
    }
    QString XMLData() override { return m_inner->XMLData(); }

private:
    RecordingBizApp &m_app;
    QString m_name;
    std::shared_ptr<plat::IServerDataSet> m_inner;
};

class DataSets final : public plat::IServerDataSets
{
public:
    DataSets(RecordingBizApp &app, std::shared_ptr<plat::IServerDataSets> inner)
        : m_app(app), m_inner(std::move(inner))
    {
    }
    std::shared_ptr<plat::IServerDataSet> Find(const QString &name) override
    {
        m_app.record(QStringLiteral("DataSets.Find ") + name);
        return std::make_shared<DataSet>(m_app, name, m_inner->Find(name));
    }

private:
    RecordingBizApp &m_app;
    std::shared_ptr<plat::IServerDataSets> m_inner;
};

// New, Save and Close leave a line. Opening, selecting and looking up keys do not, so failOn()
// cannot make those fail.
class BizObject final : public plat::IBizObject
{
public:
    BizObject(RecordingBizApp &app, std::shared_ptr<plat::IBizObject> inner)
        : m_app(app), m_inner(std::move(inner))
    {
    }
    std::shared_ptr<plat::IServerDataSets> DataSets() override
    {
        // The leading :: is needed because inside this class the plain name means the method, not
        // the wrapper class.
        return std::make_shared<::DataSets>(m_app, m_inner->DataSets());
    }
    void New() override
    {
        m_app.record(QStringLiteral("New"));
        m_inner->New();
    }
    void Save() override
    {
        m_app.record(QStringLiteral("Save"));
        m_inner->Save();
    }
    void Close() override
    {
        m_app.record(QStringLiteral("Close"));
        m_inner->Close();
    }
    QString Select(const QString &fields, const QString &condition, const QString &order,
                   const QString &format, const QString &reserved1,
                   const QString &reserved2) override
    {
        return m_inner->Select(fields, condition, order, format, reserved1, reserved2);
    }
    plat::Variant FindKeyByRef(const QString &fieldName, const plat::Variant &value) override
    {
        return m_inner->FindKeyByRef(fieldName, value);
    }
    // Hands out the server's own object, so what a caller does with the parameters is not
    // recorded.
    std::shared_ptr<plat::IServerParams> Params() override { return m_inner->Params(); }
    void Open() override { m_inner->Open(); }

private:
    RecordingBizApp &m_app;
    std::shared_ptr<plat::IBizObject> m_inner;
};

class BizObjects final : public plat::IBizObjects
{
public:
    BizObjects(RecordingBizApp &app, std::shared_ptr<plat::IBizObjects> inner)
        : m_app(app), m_inner(std::move(inner))
    {
    }
    std::shared_ptr<plat::IBizObject> Find(const QString &name) override
    {
        m_app.record(QStringLiteral("Find ") + name);
        return std::make_shared<BizObject>(m_app, m_inner->Find(name));
    }

private:
    RecordingBizApp &m_app;
    std::shared_ptr<plat::IBizObjects> m_inner;
};

} // namespace

RecordingBizApp::RecordingBizApp(std::shared_ptr<plat::IBizApp> server)
    : m_server(std::move(server))
{
}

// Arms a single failure, replacing an earlier one and counting afresh from here; lines already
// logged do not count. With "cdsDocDetail.Post" and 2, the first post goes through, the second
// throws and the third goes through again. An empty prefix disarms it.
void RecordingBizApp::failOn(const QString &linePrefix, int occurrence, const QString &message)
{
    m_failPrefix = linePrefix;
    m_failOccurrence = occurrence;
    m_failMessage = message;
    m_seen = 0;
}

QStringList RecordingBizApp::linesStartingWith(const QString &prefix) const
{
    QStringList lines;
    for (const QString &line : log)
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

void RecordingBizApp::record(const QString &line)
{
    log << line;
    // The hook runs before the check below, so a failOn() called from it already applies to this
    // same line.
    if (onRecord)
        onRecord(line);
    // The order of the conditions matters: m_seen goes up only for lines that match the prefix. It
    // keeps counting after the failure, so the call fails once and not again.
    if (!m_failPrefix.isEmpty() && line.startsWith(m_failPrefix) && ++m_seen == m_failOccurrence)
        throw plat::AutomationError(m_failMessage);
}

bool RecordingBizApp::IsLogin()
{
    return m_server->IsLogin();
}

// The real manager is returned unwrapped, so database queries leave no lines in the log.
std::shared_ptr<plat::IDBManager> RecordingBizApp::DBManager()
{
    return m_server->DBManager();
}

std::shared_ptr<plat::IBizObjects> RecordingBizApp::BizObjects()
{
    return std::make_shared<::BizObjects>(*this, m_server->BizObjects());
}
