#pragma once

#include <QString>

namespace quelmo::test {

// Makes a file or a folder impossible to change for this process while it lives: read-only
// permissions, and where those do not stop the process (it runs as root) the file system's
// immutable attribute. ok() says whether it worked; a test that needs it skips otherwise.
class ScopedUnwritable
{
public:
    explicit ScopedUnwritable(QString path);
    ~ScopedUnwritable();
    ScopedUnwritable(const ScopedUnwritable &) = delete;
    ScopedUnwritable &operator=(const ScopedUnwritable &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

// True when this process cannot change `path`: no file can be made in a folder, a file cannot be
// opened for writing.
bool cannotWrite(const QString &path);

// The permission bits of a file or folder as an octal number (0600), or -1 where the platform has
// none to speak of.
int unixMode(const QString &path);

} // namespace quelmo::test
