#pragma once

#include "platform/local_zone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>

namespace quelmo::test {

// Sets the process's local time zone for as long as it lives (POSIX TZ), then restores it; the
// application's kept zone follows at once.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_previous(qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt)
    {
        qputenv("TZ", zone);
        tzset();
        LocalZone::reload();
    }
    ~ScopedTimeZone()
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
        LocalZone::reload();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<QByteArray> m_previous;
};

} // namespace quelmo::test
