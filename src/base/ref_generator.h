#pragma once

#include <QString>
#include <QStringView>

namespace quelmo {

// Short human-readable references of reservations and tasks. They read the clock
// (quelmo::currentDateTime()) and the system's secure random source, and are not unique by
// themselves: the data access draws again until no stored row holds the reference.
//
// Time and random characters come from this alphabet; a character's position is its base-31 value.
inline constexpr QStringView referenceAlphabet = u"23456789ABCDEFGHJKMNPQRSTUVWXYZ";

class ReservationRefGenerator final
{
public:
    ReservationRefGenerator() = delete;
    // "YY-TTTT-R", for example "26-A3KZ-7": the year's last two digits, the four lowest base-31
    // digits of the epoch milliseconds (most significant first; repeats every ~15.4 minutes) and
    // one random character.
    static QString generate();
};

class TaskRefGenerator final
{
public:
    TaskRefGenerator() = delete;
    // "TSK-YYTTTR", for example "TSK-26K7QM": the year, the three lowest base-31 digits of the
    // epoch milliseconds (repeats every ~29.8 seconds) and one random character.
    static QString generate();
};

} // namespace quelmo
