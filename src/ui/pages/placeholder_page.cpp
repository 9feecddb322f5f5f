/*
 * Shows a route's path centred on an empty page, naming the object "placeholder:" plus the path so
 * the page that shows can be identified.
 */
#include "ui/pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelmo {

PlaceholderPage::PlaceholderPage(const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("placeholder:") + path);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(path, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace quelmo
