#pragma once

#include <QHash>
#include <QProxyStyle>
#include <QWidget>

namespace quelmo::test {

// Counts the times each widget is polished by the application's style (set it with
// QApplication::setStyle, which takes it).
class CountingStyle final : public QProxyStyle
{
public:
    using QProxyStyle::polish;
    void polish(QWidget *widget) override
    {
        ++polished[widget];
        QProxyStyle::polish(widget);
    }

    QHash<const QWidget *, int> polished;
};

} // namespace quelmo::test
