#include "platform/widgets/picture_loader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace quelmo::widgets {
namespace {

// A reader over the bytes, which it does not copy: `buffer` must outlive it.
void openReader(QBuffer &buffer, QImageReader &reader)
{
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

// The picture's size as stored, and whether it turns sideways to stand upright; an invalid size
// when the reader knows no picture there (or not its size).
struct Header
{
    QSize stored;
    bool sideways = false;
};

Header readHeader(QImageReader &reader)
{
    const QSize stored = reader.canRead() ? reader.size() : QSize();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    return {stored, reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)};
}

} // namespace

QSize pictureSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader;
    openReader(buffer, reader);
    const Header header = readHeader(reader);
    return header.sideways ? header.stored.transposed() : header.stored;
}

QImage loadPicture(const QByteArray &bytes, QSize box, PictureFit fit)
{
    if (box.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader;
    openReader(buffer, reader);
    const Header header = readHeader(reader);
    if (!header.stored.isValid())
        return {};
    const QSizeF shown = header.sideways ? header.stored.transposed() : header.stored;
    const qreal scaleX = box.width() / shown.width();
    const qreal scaleY = box.height() / shown.height();
    qreal scale = fit == PictureFit::cover ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    if (!vector)
        scale = std::min<qreal>(scale, 1.0);
    if (scale != 1.0) {
        const QSize target(std::max(1, int(std::ceil(shown.width() * scale))),
                           std::max(1, int(std::ceil(shown.height() * scale))));
        // The reader scales before it turns the picture upright.
        reader.setScaledSize(header.sideways ? target.transposed() : target);
    }
    return reader.read();
}

} // namespace quelmo::widgets
