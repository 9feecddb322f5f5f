#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quelmo::widgets {

// Draws an SVG file or resource into a pixmap of `size` logical pixels at `devicePixelRatio`.
// A width or height of 0 follows from the other through the picture's own proportions
// ("30 px high": QSize(0, 30)). When `color` is valid, every "currentColor" of the file takes
// that colour, so one line icon serves in every colour. Results are kept in QPixmapCache.
// A missing or unreadable file gives a null pixmap.
//
//     label->setPixmap(renderSvg(":/assets/images/icons/search.svg", {18, 18}, primary,
//                                label->devicePixelRatioF()));
QPixmap renderSvg(const QString &path, QSize size, const QColor &color = {}, qreal devicePixelRatio = 1.0);

// The same picture drawn afresh and kept nowhere: for one as large as a screen, which the widget
// that shows it holds while it shows rather than the shared cache for as long as the program runs.
QPixmap drawSvg(const QString &path, QSize size, const QColor &color = {}, qreal devicePixelRatio = 1.0);

// The same picture as an image (premultiplied ARGB), kept nowhere: it needs no window system, so
// any thread may draw one (a pixmap and the pixmap cache belong to the GUI thread alone).
QImage drawSvgImage(const QString &path, QSize size, const QColor &color = {}, qreal devicePixelRatio = 1.0);

// The picture's proportions-keeping size for a wanted width or height (the other one 0); the
// picture's own size when both are 0. An invalid size when the file cannot be read.
QSize svgSize(const QString &path, QSize size = {});

// An icon drawn from the SVG at whatever size a button asks for.
QIcon svgIcon(const QString &path, const QColor &color = {});

} // namespace quelmo::widgets
