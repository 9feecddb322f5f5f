#pragma once

#include <QString>
#include <QWidget>

namespace quelmo {

// Stands in for a screen that is not built yet: a page that names its path. Its object name is
// "placeholder:<path>" so tests can tell which page shows.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString &path, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PlaceholderPage)

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace quelmo
