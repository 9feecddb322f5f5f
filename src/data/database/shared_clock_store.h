#pragma once

#include <QtGlobal>

namespace quelmo {

namespace sql {
class Connection;
}

// The offset of the shared clock (platform/clock.h), kept in "sync_meta" under "clock_offset" in
// milliseconds, beside the records it stamps: a desk that restarts stamps by the server's clock
// before its first answer, and a new database (another file) starts from this machine's clock.

// Reads the stored offset and sets it as the shared clock's; none stored, or one that cannot be
// read, leaves the shared clock unknown. The opening of the database calls it.
void restoreSharedClockOffset(sql::Connection &connection);
// Stores the offset (and leaves the shared clock as it is).
void storeSharedClockOffset(sql::Connection &connection, qint64 msecs);

} // namespace quelmo
