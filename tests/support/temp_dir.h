#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quelmo::test {

// A fresh folder that is removed with everything in it when the test ends.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace quelmo::test
