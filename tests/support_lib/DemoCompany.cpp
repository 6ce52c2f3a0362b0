#include "DemoCompany.h"

#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/BizAppServer.h"
#include "server/LoginRecord.h"
#include "server/demo/DemoArchives.h"
#include "server/demo/DemoCompany.h"

#include <QDir>
#include <QFile>

namespace {

// The demo company is built once per test run and copied for each fixture.
QString templateDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        vantora::createDemoCompany(file);
        return file;
    }();
    return path;
}

} // namespace

DemoCompany::DemoCompany(bool loggedIn)
{
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(configFolder());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
    vantora::RegisterBizAppServer();
    if (!QFile::copy(templateDatabase(), databasePath()))
        qFatal("DemoCompany: cannot copy the demo company database");
    QFile(databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (loggedIn)
        login();
}

DemoCompany::~DemoCompany()
{
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void DemoCompany::login(const QString &user) const
{
    vantora::LoginRecord{databasePath(), user}.write();
}

void DemoCompany::logout() const
{
    vantora::LoginRecord::remove();
}

std::shared_ptr<plat::IBizApp> DemoCompany::server() const
{
    return plat::CreateOleObject(QStringLiteral("Vantora.BizApp"));
}

QStringList DemoCompany::writeArchives() const
{
    return vantora::writeDemoArchives(m_dir.filePath(QStringLiteral("archives")));
}

std::unique_ptr<plat::ClientDataSet> openPacket(const plat::Variant &packet)
{
    auto dataSet = std::make_unique<plat::ClientDataSet>();
    if (packet.type() == plat::VarType::String)
        dataSet->SetXMLData(packet.toText());
    else
        dataSet->SetDataVariant(packet);
    return dataSet;
}

QStringList packetColumn(const plat::Variant &packet, const QString &field)
{
    auto dataSet = openPacket(packet);
    QStringList values;
    if (!dataSet->Active())
        return values;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        values.append(dataSet->FieldByName(field)->AsString());
    return values;
}
