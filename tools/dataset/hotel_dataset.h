#pragma once

// A hotel's years of data written straight into a database file of the application's schema,
// for the benchmarks and for trying the application at a real volume by hand.
//
// One group, one hotel with its rooms (four room types, prices 15,000 to 30,000), three payment
// methods, ten extras, the hotel's staff, clients, and back-to-back stays per room (four days
// apart on average, about three years of them for 250 a room) ending some nine months after
// `now` (past ones checked out, a few no-shows, the current one checked in, its room occupied,
// later ones expected; one in twenty cancelled), each booked days or weeks before its arrival (a
// few on arrival) by the administrator or a receptionist, and never after `now`: a stay far ahead
// was booked in the weeks before it; one room in ten is free over the coming week. The payments
// belong to their stays: the balance at departure of each stay that took place (on arrival for
// those in house) and a deposit when booked for as many as the payment count allows; each stay's
// payment status follows them. The journal holds what the application
// writes for those actions (each stay made, each payment, each check-in and check-out). The tasks
// spread over the years, those due more than a week ago done but for a few. Every row is
// synchronised. The same options give the same rows but for the ids (drawn anew).

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quelmo::dataset {

struct Options
{
    int rooms = 200;
    int reservations = 50'000;
    int payments = 60'000;
    int clients = 10'000;
    int tasks = 20'000;
    int bookings = 10'000;
    // The stays are placed around this time.
    QDateTime now = QDateTime::currentDateTime();
    // The administrator who signs in: e-mail and password (stored as a bcrypt hash).
    QString adminEmail = QStringLiteral("admin@quelmo.test");
    QString adminPassword = QStringLiteral("quelmo-bench");

    // A hotel of `hotel` times the rooms and their history, then `history` times its history on
    // the same rooms (stays, payments, tasks and booked extras), with `clients` clients.
    static Options sized(int hotel, int history, int clients);
};

// What the data set holds that its users pick from.
struct Dataset
{
    QString group, hotel, admin, method, extra;
    QStringList roomIds, clientIds, staffIds, reservationIds;
    // How many payments and journal entries were written.
    int payments = 0, journal = 0;
};

// Writes the data set into `path`, which must not exist yet. Throws std::runtime_error.
Dataset generate(const QString &path, const Options &options = {});

// What a file that generate() wrote holds, read back from it (the ids in the order they were
// written; the administrator found by `options.adminEmail`), for programs that share one file.
// Throws std::runtime_error.
Dataset describe(const QString &path, const Options &options = {});

} // namespace quelmo::dataset
