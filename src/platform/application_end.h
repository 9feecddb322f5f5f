#pragma once

// Letting go of process-wide objects when the application object goes.

#include <QCoreApplication>

namespace quelmo {

// Has `Release{}()` run while the application object is destroyed, before static destruction:
// for what must go while the application (its event loop, its font database) still stands. Once
// for each application: called again under a later one, it follows that one too. `Release` is a
// lambda without captures; each has a follow of its own.
template<class Release>
void releaseWithApplication(Release)
{
    static bool s_followed = false;
    if (s_followed || !QCoreApplication::instance())
        return;
    s_followed = true;
    qAddPostRoutine([] {
        Release{}();
        s_followed = false;
    });
}

} // namespace quelmo
