/*
 * Builds a textured header row with one cut label per title. Ignored width policies with equal
 * stretch give every cell the same width.
 */
#include "ui/common/list_header.h"

#include "ui/common/asset_images.h"
#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QHBoxLayout>

namespace quelmo {

DecoratedBox *customListHeader(const QStringList &titles)
{
    auto *header = new DecoratedBox;
    header->setObjectName(QStringLiteral("listHeader"));
    header->setRadius(10);
    header->setPadding(QMargins(10, 10, 10, 10));
    // The texture covers the whole box.
    header->setBackgroundImage(assetImage(u"header_texture_primary.png"), DecoratedBox::ImageFit::cover);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const QString &title : titles) {
        auto *cell = new ElidedLabel(title, header);
        setTextStyle(cell, {.color = UIData::colors().primary, .weight = QFont::Medium});
        // Ignored: every cell gets the same share whatever the length of its title.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Equal stretch splits the row evenly; an empty title list gives a header with no cells.
        row->addWidget(cell, 1);
    }
    return header;
}

} // namespace quelmo
