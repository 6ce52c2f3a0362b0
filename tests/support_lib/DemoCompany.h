#pragma once

#include "platform/automation/BizApp.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace plat {
class ClientDataSet;
}

// A demo company of the stand-in accounting application in a temporary folder, with the user
// logged into it. The login record goes to a configuration folder inside the temporary folder
// (XDG_CONFIG_HOME is pointed there for the fixture's life), so tests never touch the real one.
// The server is registered under "Vantora.BizApp", and the program's accounting session starts
// afresh, as in a program started now.
class DemoCompany
{
public:
    explicit DemoCompany(bool loggedIn = true);
    ~DemoCompany();
    DemoCompany(const DemoCompany &) = delete;
    DemoCompany &operator=(const DemoCompany &) = delete;

    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("company.db")); }
    QString configFolder() const { return m_dir.filePath(QStringLiteral("config")); }

    void login(const QString &user = QStringLiteral("tester")) const;
    void logout() const;
    // Another company beside this one: a copy of the demo company under another name, in
    // folder()/fileName. Returns the database's path.
    QString addCompany(const QString &fileName, const QString &companyName) const;
    // Logs the user into the company database at path, as "vantora-books login" does.
    void loginTo(const QString &path, const QString &user = QStringLiteral("tester")) const;
    // A new server object, as CreateOleObject("Vantora.BizApp") gives it.
    std::shared_ptr<plat::IBizApp> server() const;
    // Writes the sample import archives into folder()/archives and returns their paths.
    QStringList writeArchives() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedConfigHome;
    bool m_hadConfigHome = false;
};

// A result packet of DBManager.Execute (or packet XML text) opened as a client dataset.
std::unique_ptr<plat::ClientDataSet> openPacket(const plat::Variant &packet);
// The texts of one field in every row of a result packet.
QStringList packetColumn(const plat::Variant &packet, const QString &field);
// The first column of every row of sql, read straight from a company database, past the server
// and whatever login the program is in.
QStringList booksColumn(const QString &databasePath, const QString &sql);
