/*
 * Checks the registry that turns a class name into an automation server object. Typically a test
 * registers a factory under a name, asks CreateOleObject for an object and checks what comes back,
 * or the error raised. Registrations outlive a test function, so the name is taken out again after
 * each one.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/OleRegistry.h"

#include <QTest>

namespace {

// The smallest server object: answers IsLogin with what it was made with.
class FakeServer : public plat::IBizApp
{
public:
    explicit FakeServer(bool loggedIn) : m_loggedIn(loggedIn) {}
    bool IsLogin() override { return m_loggedIn; }
    std::shared_ptr<plat::IDBManager> DBManager() override
    {
        throw plat::AutomationError("no database");
    }
    std::shared_ptr<plat::IBizObjects> BizObjects() override
    {
        throw plat::AutomationError("no objects");
    }

private:
    bool m_loggedIn;
};

} // namespace

class TestOleRegistry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup() after every test function, also after the one that registers
    // nothing, so unregistering an absent name has to be harmless.
    void cleanup() { plat::UnregisterOleClass("Test.Server"); }

    void createsTheRegisteredClass()
    {
        int made = 0;
        plat::RegisterOleClass("Test.Server", [&made] {
            ++made;
            return std::make_shared<FakeServer>(true);
        });
        auto first = plat::CreateOleObject("Test.Server");
        // Names are looked up without regard to case, so this runs the same factory and brings
        // made to 2.
        auto second = plat::CreateOleObject("test.server");
        QCOMPARE(made, 2);
        QVERIFY(first != second);
        QCOMPARE(first->IsLogin(), true);
    }

    void laterRegistrationReplacesEarlier()
    {
        plat::RegisterOleClass("Test.Server", [] { return std::make_shared<FakeServer>(true); });
        plat::RegisterOleClass("Test.Server", [] { return std::make_shared<FakeServer>(false); });
        QCOMPARE(plat::CreateOleObject("Test.Server")->IsLogin(), false);
    }

    void unknownProgIdFailsClearly()
    {
        try {
            plat::CreateOleObject("Nobody.Here");
            QFAIL("no exception");
        } catch (const plat::AutomationError &e) {
            QCOMPARE(
                e.Message(),
                QStringLiteral("Invalid class string: the automation server \"Nobody.Here\" is "
                               "not installed"));
        }
    }

    void factoryWithoutObjectFails()
    {
        // The factory runs but returns an empty pointer; this has to become an error instead of a
        // null object for the caller to use.
        plat::RegisterOleClass("Test.Server", [] { return std::shared_ptr<plat::IBizApp>(); });
        QVERIFY_THROWS_EXCEPTION(plat::AutomationError, plat::CreateOleObject("Test.Server"));
    }

    void serverFailuresCarryTheServersMessage()
    {
        plat::RegisterOleClass("Test.Server", [] { return std::make_shared<FakeServer>(true); });
        auto server = plat::CreateOleObject("Test.Server");
        try {
            server->DBManager();
            QFAIL("no exception");
        } catch (const plat::Exception &e) {
            // Caught as plat::Exception, so AutomationError has to derive from it for the message
            // to arrive here.
            QCOMPARE(e.Message(), QStringLiteral("no database"));
        }
    }
};

QTEST_GUILESS_MAIN(TestOleRegistry)
#include "tst_oleregistry.moc"
