/*
 * Implements the commands of vantora-books. run picks a handler by the first word and passes it
 * the remaining words; the handler checks them, does its work, prints to out and returns an exit
 * code. A plat::Exception that leaves a handler is turned by run into a message on err and an exit
 * code. login, status and logout share one stored login record, which outlives the process.
 */
#include "server/tool/Commands.h"

#include "platform/core/Exceptions.h"
#include "server/CompanySession.h"
#include "server/DocumentTypes.h"
#include "server/LoginRecord.h"
#include "server/PrivateFiles.h"
#include "server/SqliteDb.h"
#include "server/demo/DemoArchives.h"
#include "server/demo/DemoCompany.h"

#include <QDir>
#include <QFileInfo>

namespace vantora::tool {

namespace {

class UsageFailure : public plat::Exception
{
public:
    using plat::Exception::Exception;
};

// init and login call this after taking out their options, so an option left over, unknown or
// without its value, counts as an argument and fails here.
void expectCount(const QStringList &args, int count, const char *command)
{
    if (args.size() != count)
        throw UsageFailure(QStringLiteral("'%1' takes %2 argument(s); see --help")
                               .arg(QLatin1String(command))
                               .arg(count));
}

int init(const QStringList &args, QTextStream &out)
{
    QStringList rest = args;
    QString name = QStringLiteral("New Company");
    QString remark;
    // An option takes the next word as its value whatever it is, and a repeated option overrides
    // the earlier one. Removing the pair moves the next word to index i, so i stays: --name Acme
    // x.db leaves x.db at index 0. In x.db --name the option has no value and stays, so
    // expectCount sees 2 words instead of 1.
    for (int i = 0; i < rest.size();) {
        if ((rest[i] == QLatin1String("--name") || rest[i] == QLatin1String("--remark")) &&
            i + 1 < rest.size()) {
            (rest[i] == QLatin1String("--name") ? name : remark) = rest[i + 1];
            rest.remove(i, 2);
        } else {
            ++i;
        }
    }
    expectCount(rest, 1, "init");
    createCompany(rest[0], name, remark);
    out << "Created the empty company \"" << name << "\" in " << rest[0] << "\n";
    return Ok;
}

int demo(const QStringList &args, QTextStream &out)
{
    expectCount(args, 1, "demo");
    const QDir dir(args[0]);
    createPrivateFolders(dir.absolutePath());
    const QString database = dir.absoluteFilePath(QStringLiteral("company.db"));
    createDemoCompany(database);
    const QStringList archives =
        writeDemoArchives(dir.absoluteFilePath(QStringLiteral("archives")));
    out << "Created the demo company \"" << DemoCompanyName << "\" in " << database << "\n";
    out << "Sample import archives:\n";
    for (const QString &archive : archives)
        out << "  " << archive << "\n";
    return Ok;
}

int login(const QStringList &args, QTextStream &out)
{
    QStringList rest = args;
    QString user;
    // Only the first --user is taken out; a second one stays in rest and fails the count below.
    const int at = rest.indexOf(QStringLiteral("--user"));
    if (at >= 0 && at + 1 < rest.size()) {
        user = rest[at + 1];
        rest.remove(at, 2);
    }
    // Checked before the count, so a missing or blank name gets the message that shows the syntax.
    if (user.trimmed().isEmpty())
        throw UsageFailure(QStringLiteral("'login' needs a user: login DB --user NAME"));
    expectCount(rest, 1, "login");
    // Stored as an absolute path because a later status may run from another working directory.
    const QString database = QFileInfo(rest[0]).absoluteFilePath();
    CompanySession session(database); // fails clearly when the database does not open
    // Written only once the database has opened, so a failed login leaves an earlier record as it
    // was.
    LoginRecord{database, user}.write();
    out << "Logged in to \"" << session.companyName() << "\" (" << database << ") as " << user
        << "\n";
    return Ok;
}

int logout(const QStringList &args, QTextStream &out)
{
    expectCount(args, 0, "logout");
    // Logging out without a login is no failure: both cases exit with 0.
    out << (LoginRecord::remove() ? "Logged out\n" : "Nobody was logged in\n");
    return Ok;
}

int status(const QStringList &args, QTextStream &out)
{
    expectCount(args, 0, "status");
    const auto record = LoginRecord::read();
    if (!record) {
        out << "Nobody is logged in\n";
        return Ok;
    }
    out << "User:     " << record->user << "\n";
    out << "Database: " << record->database << "\n";
    // Caught here rather than in run, so the reason appears on out below the user and database;
    // the exit code is still 1.
    try {
        CompanySession session(record->database);
        out << "Company:  " << session.companyName() << "\n";
    } catch (const plat::Exception &e) {
        out << "The database does not open: " << e.Message() << "\n";
        return Failed;
    }
    return Ok;
}

int list(const QStringList &args, QTextStream &out)
{
    expectCount(args, 2, "list");
    // The argument only selects a known type; the table names in the query come from that entry,
    // not from the typed text.
    const DocumentType *type = findDocumentType(args[1]);
    if (!type) {
        QStringList names;
        for (const DocumentType &t : documentTypes())
            names.append(t.name);
        throw UsageFailure(QStringLiteral("Unknown document type '%1'; use one of %2")
                               .arg(args[1], names.join(u' ')));
    }
    const QString database = QFileInfo(args.at(0)).absoluteFilePath();
    CompanySession session(database);
    // The subquery counts lines per document, so a document without lines is listed with 0 where
    // an inner join would drop it.
    Statement st(
        session.reader(),
        QStringLiteral(
            "SELECT H.DOCKEY, H.DOCNO, H.DOCNOEX, H.DOCDATE, H.CODE, H.DESCRIPTION, H.DOCAMT, "
            "(SELECT count(*) FROM %2 L WHERE L.DOCKEY = H.DOCKEY) "
            "FROM %1 H ORDER BY H.DOCKEY")
            .arg(type->name, type->lineTable()));
    out << type->caption << " (" << type->name << ")\n";
    // Negative widths align left, positive ones right; the rows below repeat them to stay under
    // their headings. A longer value is not cut and shifts the rest of its row.
    out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
               .arg(QStringLiteral("Key"), -5)
               .arg(QStringLiteral("Number"), -20)
               .arg(QStringLiteral("Date"), -10)
               .arg(QStringLiteral("Company"), -10)
               .arg(QStringLiteral("Amount"), 12)
               .arg(QStringLiteral("Lines"), 5)
               .arg(QStringLiteral("Description"));
    int count = 0;
    while (st.step()) {
        ++count;
        // A second number is appended in parentheses, as in IV-1 (X-7), only when it is not empty.
        QString number = st.text(1);
        if (!st.text(2).isEmpty())
            number += QStringLiteral(" (") + st.text(2) + u')';
        // A Null amount prints as blanks, not 0.00; 1234.5 prints as 1234.50.
        out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                   .arg(st.int64(0), -5)
                   .arg(number, -20)
                   .arg(st.text(3), -10)
                   .arg(st.text(4), -10)
                   .arg(st.isNull(6) ? QString() : QString::number(st.text(6).toDouble(), 'f', 2),
                        12)
                   .arg(st.int64(7), 5)
                   .arg(st.text(5));
    }
    out << count << " document(s)\n";
    return Ok;
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "Usage: vantora-books COMMAND [ARGUMENTS]\n"
        "\n"
        "The stand-in accounting application behind the automation server \"Vantora.BizApp\".\n"
        "\n"
        "Commands:\n"
        "  init DB [--name NAME] [--remark TEXT]  create an empty company database\n"
        "  demo DIR                               create a demo company (DIR/company.db) and "
        "sample\n"
        "                                         import archives (DIR/archives/*.zip)\n"
        "  login DB --user NAME                   log NAME into the company database DB\n"
        "  logout                                 end the login\n"
        "  status                                 show who is logged into which company\n"
        "  list DB TYPE                           list the documents of a type (SL_IV, PH_PI, "
        "AR_IV, ...)\n"
        "  --help                                 show this text\n"
        "\n"
        "Company databases are created readable and writable by their owner only (mode 0600),\n"
        "and so are the folders that 'demo' creates for them (mode 0700).\n"
        "\n"
        "Exit codes: 0 success, 1 failure, 2 wrong usage.\n");
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // No command is wrong usage, so the help goes to err; asked for, it goes to out with exit code
    // 0.
    if (arguments.isEmpty()) {
        err << usageText();
        return UsageError;
    }
    const QString command = arguments.first();
    const QStringList args = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        out << usageText();
        return Ok;
    }
    // UsageFailure derives from plat::Exception, so its handler has to come first; behind the
    // other one, wrong usage would exit with 1 instead of 2.
    try {
        if (command == QLatin1String("init"))
            return init(args, out);
        if (command == QLatin1String("demo"))
            return demo(args, out);
        if (command == QLatin1String("login"))
            return login(args, out);
        if (command == QLatin1String("logout"))
            return logout(args, out);
        if (command == QLatin1String("status"))
            return status(args, out);
        if (command == QLatin1String("list"))
            return list(args, out);
        err << "vantora-books: unknown command '" << command << "'; see --help\n";
        return UsageError;
    } catch (const UsageFailure &e) {
        err << "vantora-books: " << e.Message() << "\n";
        return UsageError;
    } catch (const plat::Exception &e) {
        err << "vantora-books: " << e.Message() << "\n";
        return Failed;
    }
}

} // namespace vantora::tool
