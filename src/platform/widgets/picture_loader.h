#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace quelmo::widgets {

// How a picture fills the box it is shown in.
enum class PictureFit {
    contain, // the whole picture, letterboxed
    cover,   // fills the box, the overflow cropped
};

// The size of the picture these bytes hold, as shown (turned upright when its orientation tag says
// so); invalid when they hold no picture Qt knows. Reads the header only.
QSize pictureSize(const QByteArray &bytes);

// The picture decoded at the size it is shown: just large enough to fill `box` (device pixels) the
// way `fit` says, with its aspect ratio kept and never larger than the picture itself (a vector
// picture is drawn at that size). JPEG pictures are decoded at the reduced size directly, so a
// 4000 x 3000 photo shown on a 110 px tile costs about 60 KB instead of 48 MB. Turned upright
// when its orientation tag says so. Null when the bytes hold no picture, or the box is empty.
QImage loadPicture(const QByteArray &bytes, QSize box, PictureFit fit);

} // namespace quelmo::widgets
