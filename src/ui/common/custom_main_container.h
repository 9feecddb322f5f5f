#pragma once

#include "ui/common/decorated_box.h"

#include <QBoxLayout>
#include <QList>
#include <QMargins>

#include <optional>

namespace quelmo {

// The white panel of a page: corners of radius 10, `padding` inside (10 px on every side when
// absent), optional shadows, holding a row or a column.
//     auto *page = new CustomMainContainer(Qt::Vertical);
//     page->box()->addWidget(tiles);
//     page->box()->addWidget(body, 1);
//     new CustomMainContainer(Qt::Horizontal, QMargins(), {{.color = lightGrey, .blur = 1, .spread = 1}});
class CustomMainContainer final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomMainContainer)

public:
    explicit CustomMainContainer(Qt::Orientation orientation = Qt::Vertical,
                                 std::optional<QMargins> padding = {}, const QList<BoxShadow> &boxShadow = {},
                                 QWidget *parent = nullptr);

    // The row or column of the content, with no margins or spacing of its own.
    QBoxLayout *box() const { return m_box; }

private:
    QBoxLayout *m_box;
};

} // namespace quelmo
