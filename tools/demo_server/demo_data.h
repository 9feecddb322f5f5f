#pragma once

#include <QDateTime>
#include <QString>

namespace quelmo::test {
class LoopbackServer;
}

namespace quelmo::demo {

// The administrator's fixed sign-in e-mail.
QString adminEmail();
// The administrator's record id (the same in every demo data file).
QString adminId();

// A new administrator password: 16 characters (letters and digits without look-alikes) from the
// system's secure random source.
QString drawPassword();

// Puts the demo data set on the server, stamped now: one group; one French-speaking hotel that
// counts in XAF; its room categories, room types and amenities; twelve rooms over two floors with
// their prices and amenities; the payment methods (cash, card, mobile money); a few extras; and
// one administrator whose password is the given bcrypt hash. Every id is a fixed UUID.
void seedDemoData(test::LoopbackServer &server, const QString &adminPasswordHash, const QDateTime &now);

// Gives the administrator the given password hash and makes the account live and active again;
// puts the account back when it is gone.
void resetAdminPassword(test::LoopbackServer &server, const QString &adminPasswordHash, const QDateTime &now);

} // namespace quelmo::demo
