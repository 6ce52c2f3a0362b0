#include "DemoCompany.h"

#include "platform/automation/OleRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/BizAppServer.h"
#include "server/LoginRecord.h"
#include "server/ProgramSession.h"
#include "server/SqliteDb.h"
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

void copyTemplate(const QString &path)
{
    if (!QFile::copy(templateDatabase(), path))
        qFatal("DemoCompany: cannot copy the demo company database");
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

DemoCompany::DemoCompany(bool loggedIn)
{
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(configFolder());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
    vantora::RegisterBizAppServer();
    vantora::ProgramSession::instance().restart();
    copyTemplate(databasePath());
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
    loginTo(databasePath(), user);
}

void DemoCompany::loginTo(const QString &path, const QString &user) const
{
    vantora::LoginRecord{path, user}.write();
}

QString DemoCompany::addCompany(const QString &fileName, const QString &companyName) const
{
    const QString path = m_dir.filePath(fileName);
    copyTemplate(path);
    vantora::SqliteDb db(path, vantora::SqliteDb::Mode::ReadWrite);
    vantora::Statement rename(db, QStringLiteral("UPDATE SY_PROFILE SET CompanyName = ?1"));
    rename.bind(1, companyName);
    rename.step();
    return path;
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

QStringList booksColumn(const QString &databasePath, const QString &sql)
{
    const vantora::SqliteDb db(databasePath, vantora::SqliteDb::Mode::ReadOnly);
    vantora::Statement st(db, sql);
    QStringList values;
    while (st.step())
        values.append(st.text(0));
    return values;
}
