// quelmo-demo-server: the application's REST server peer run on its own, on 127.0.0.1, with its
// records in a SQLite file and a demo data set made at the first start, so that the application
// can be tried on a machine with no central server.

#include "demo_server/demo_data.h"

#include "platform/crypto/bcrypt.h"
#include "support/loopback_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// Prints the message after the program's name on standard error and returns 1, the exit status of
// every failure in main.
int fail(const QString &message)
{
    QTextStream(stderr) << "quelmo-demo-server: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelmo-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the QUELMO REST interface on 127.0.0.1 with a demo data set."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("The SQLite file of the server's records."),
                                        QStringLiteral("file"), QStringLiteral("quelmo-demo-server.sqlite"));
    const QCommandLineOption resetOption(QStringLiteral("reset-admin-password"),
                                         QStringLiteral("Draw a new administrator password and print it."));
    parser.addOptions({portOption, dataOption, resetOption});
    parser.process(app);

    bool portOk = false;
    // The bound is checked before the value is narrowed to quint16 for start(), where 70000 would
    // otherwise wrap to port 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));
    // Made absolute so the path printed below and in errors names the file whatever the working
    // directory.
    const QString dataFile = QFileInfo(parser.value(dataOption)).absoluteFilePath();

    quelmo::test::LoopbackServer server;
    std::optional<QString> password;
    // Any exception from opening, seeding or resetting ends here and is reported with the data
    // file's path.
    try {
        server.useDataFile(dataFile);
        // Listen first: a port in use must not cost the only showing of a new password.
        if (!server.start(quint16(port)))
            return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // An empty store gets the whole demo set with a freshly drawn password, so
        // --reset-admin-password changes nothing on a first start.
        if (server.hasNoRecords()) {
            password = quelmo::demo::drawPassword();
            quelmo::demo::seedDemoData(server, quelmo::crypto::bcryptHash(*password), now);
        } else if (parser.isSet(resetOption)) {
            password = quelmo::demo::drawPassword();
            quelmo::demo::resetAdminPassword(server, quelmo::crypto::bcryptHash(*password), now);
        }
    } catch (const std::exception &error) {
        return fail(QStringLiteral("%1: %2").arg(dataFile, QString::fromUtf8(error.what())));
    }

    // The e-mail is read back from the stored record, falling back to the fixed address when the
    // record is gone or its e-mail is not a string.
    const std::optional<QJsonObject> admin = server.record(QStringLiteral("users"), quelmo::demo::adminId());
    const QString email = admin ? admin->value(QStringLiteral("email")).toString(quelmo::demo::adminEmail())
                                : quelmo::demo::adminEmail();

    QTextStream out(stdout);
    out << "QUELMO demo server, records in " << dataFile << "\n"
        << "BASE_URL=" << server.baseUrl() << "\n"
        << "Administrator e-mail: " << email << "\n";
    // The plain password exists only in this run's memory, so it can be printed only when drawn
    // just now.
    if (password)
        out << "Administrator password: " << *password << "\n"
            << "  (shown only now: the data file keeps only its bcrypt hash)\n";
    else
        out << "Administrator password: the one shown when it was drawn; "
               "start with --reset-admin-password to draw a new one\n";
    out << "Listening on 127.0.0.1 only. Stop with Ctrl+C." << Qt::endl;

    // Runs the event loop, through which the server answers requests until the process is stopped.
    return app.exec();
}
