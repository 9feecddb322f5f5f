// quelmo-dataset: writes a hotel's three years of data into a new database file of the
// application's schema.
//
//     quelmo-dataset --out quelmo_db.sqlite [--clients 100000] [--scale 2] [--history 3]
//
// --scale makes the hotel bigger (its rooms with their history); --history keeps the rooms and
// gives them that many times the years of stays, payments and tasks.
//
// Copy the file as "quelmo_db.sqlite" into the application's data folder and sign in offline
// with the administrator's e-mail and password that the program prints.

#include "dataset/hotel_dataset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>

using namespace quelmo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a hotel's three years of data into a new database file."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file to write (must not exist)."),
                                 QStringLiteral("file"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("How many clients (10000)."),
                                     QStringLiteral("count"), QStringLiteral("10000"));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Rooms, stays, payments, tasks and extras times this (1)."),
                                   QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("The administrator's password (quelmo-bench)."),
                                      QStringLiteral("text"), QStringLiteral("quelmo-bench"));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Stays, payments, tasks and extras times this on the same rooms (1)."),
        QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOptions({out, clients, scale, history, password});
    parser.process(app);
    bool clientsOk = false, scaleOk = false, historyOk = false;
    const int clientCount = parser.value(clients).toInt(&clientsOk);
    const int factor = parser.value(scale).toInt(&scaleOk);
    const int years = parser.value(history).toInt(&historyOk);
    if (!parser.isSet(out) || !clientsOk || clientCount < 1 || !scaleOk || factor < 1 || !historyOk ||
        years < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    dataset::Options options = dataset::Options::sized(factor, years, clientCount);
    options.adminPassword = parser.value(password);
    try {
        QElapsedTimer timer;
        timer.start();
        const dataset::Dataset set = dataset::generate(parser.value(out), options);
        std::printf(
            "%s: %d rooms, %lld stays, %d payments, %d journal entries, %d clients, %d tasks in %.1f s\n"
            "sign in as %s with the password %s\n",
            qPrintable(parser.value(out)), options.rooms, qlonglong(set.reservationIds.size()), set.payments,
            set.journal, options.clients, options.tasks, timer.elapsed() / 1000.0,
            qPrintable(options.adminEmail), qPrintable(options.adminPassword));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quelmo-dataset: %s\n", error.what());
        return 1;
    }
    return 0;
}
