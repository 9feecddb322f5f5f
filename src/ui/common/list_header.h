#pragma once

#include <QStringList>

namespace quelmo {

class DecoratedBox;

// The header row of a table-like list: one cell per title, all of equal width, 10 px apart, each
// title in blue on one line (cut with an ellipsis), on the pale blue texture, corners of radius 10,
// 10 px inside. Rows below line up with it when they use the same margins, spacing and equal
// stretch factors.
//     card->addWidget(customListHeader({loc.pick(u"Heure", u"Hour"), u"Type"_s, u"Mode"_s}));
DecoratedBox *customListHeader(const QStringList &titles);

} // namespace quelmo
