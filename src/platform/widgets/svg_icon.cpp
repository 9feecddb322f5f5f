/*
 * Draws SVG files and resources, recoloured on request. readSvg loads the bytes and swaps each
 * currentColor for the wanted colour. drawSvgImage renders them into an image at the fitted size,
 * drawSvg turns that into a pixmap, and renderSvg keeps those pixmaps in QPixmapCache under a key
 * built from every argument. svgSize answers sizes alone and remembers the default size of
 * resources in a mutex-guarded hash. SvgIconEngine lets a QIcon draw through renderSvg at whatever
 * size and scale it is asked for.
 */
#include "platform/widgets/svg_icon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <mutex>

namespace quelmo::widgets {

namespace {

QByteArray readSvg(const QString &path, const QColor &color)
{
    QFile file(path);
    // Empty bytes make the QSvgRenderer of every caller invalid, so an unreadable file ends as a
    // null picture or an invalid size.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = file.readAll();
    if (color.isValid()) {
        // Qt's SVG renderer resolves currentColor to black unless the file sets a colour.
        const QByteArray value = color.alpha() == 255
                                     ? color.name(QColor::HexRgb).toLatin1()
                                     : QByteArrayLiteral("rgba(") + QByteArray::number(color.red()) + ',' +
                                           QByteArray::number(color.green()) + ',' +
                                           QByteArray::number(color.blue()) + ',' +
                                           QByteArray::number(color.alphaF(), 'f', 3) + ')';
        content.replace("currentColor", value);
    }
    return content;
}

// The own sizes of the pictures compiled into the program, by path (any thread may ask).
std::mutex s_naturalMutex;
// An unreadable resource is stored too, as an invalid size, so it is not parsed again.
QHash<QString, QSize> s_naturalSizes;

// A zero or negative side follows from the other: natural 24 x 16 with wanted (0, 30) gives
// lround(24 * 30 / 16) = 45, so 45 x 30. Two positive sides are returned as asked, proportions or
// not.
QSize fitted(QSize natural, QSize wanted)
{
    if (natural.isEmpty())
        return {};
    if (wanted.width() <= 0 && wanted.height() <= 0)
        return natural;
    if (wanted.width() <= 0)
        return {int(std::lround(qreal(natural.width()) * wanted.height() / natural.height())),
                wanted.height()};
    if (wanted.height() <= 0)
        return {wanted.width(), int(std::lround(qreal(natural.height()) * wanted.width() / natural.width()))};
    return wanted;
}

class SvgIconEngine final : public QIconEngine
{
public:
    SvgIconEngine(QString path, QColor color)
        : m_path(std::move(path))
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        // Drawn at the painter's device pixel ratio, so the pixmap stays sharp on high-density
        // screens; mode and state are unused, so every mode shows the same picture.
        painter->drawPixmap(rect,
                            renderSvg(m_path, rect.size(), m_color, painter->device()->devicePixelRatioF()));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return renderSvg(m_path, size, m_color);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        // The size is taken as device pixels: divided by scale it gives renderSvg its logical
        // size, and the scale becomes the device pixel ratio.
        return renderSvg(m_path, size / scale, m_color, scale);
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_path, m_color); }

private:
    QString m_path;
    QColor m_color;
};

} // namespace

QSize svgSize(const QString &path, QSize size)
{
    // A picture compiled into the program never changes: its own size is read once, not parsed
    // again at each paint that places it (a page's background, a box's picture). A file on disk
    // may change, and is read each time.
    const bool resource = path.startsWith(QLatin1Char(':'));
    if (resource) {
        // The lock is released before parsing, so two threads may parse the same resource at once;
        // the later insert writes the same size again.
        const std::lock_guard lock(s_naturalMutex);
        if (const auto found = s_naturalSizes.constFind(path); found != s_naturalSizes.cend())
            return found->isValid() ? fitted(*found, size) : QSize();
    }
    // No colour is given, since the size does not depend on it.
    const QSvgRenderer renderer(readSvg(path, {}));
    const QSize natural = renderer.isValid() ? renderer.defaultSize() : QSize();
    if (resource) {
        const std::lock_guard lock(s_naturalMutex);
        s_naturalSizes.insert(path, natural);
    }
    return natural.isValid() ? fitted(natural, size) : QSize();
}

QImage drawSvgImage(const QString &path, QSize size, const QColor &color, qreal devicePixelRatio)
{
    QSvgRenderer renderer(readSvg(path, color));
    if (!renderer.isValid())
        return {};
    const QSize logical = fitted(renderer.defaultSize(), size);
    if (logical.isEmpty())
        return {};
    // The image is in device pixels, for example 18 x 18 at ratio 2 gives 36 x 36. The ratio set
    // below makes it paint as 18 x 18 logical pixels, and render stretches the picture over the
    // whole image.
    QImage image((QSizeF(logical) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so they are cleared before drawing.
    image.fill(Qt::transparent);
    {
        // The painter's scope ends before the image is handed on, so no painting is still open on
        // it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QPixmap drawSvg(const QString &path, QSize size, const QColor &color, qreal devicePixelRatio)
{
    return QPixmap::fromImage(drawSvgImage(path, size, color, devicePixelRatio));
}

QPixmap renderSvg(const QString &path, QSize size, const QColor &color, qreal devicePixelRatio)
{
    // Path, size, colour and ratio all enter the key, so each combination is a separate cache
    // entry; an invalid colour adds an empty field.
    const QString key = QStringLiteral("quelmo-svg|%1|%2x%3|%4|%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.isValid() ? color.name(QColor::HexArgb) : QString())
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = drawSvg(path, size, color, devicePixelRatio);
    // Null results are not cached, so a missing file is tried again at each call.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon svgIcon(const QString &path, const QColor &color)
{
    // The QIcon takes ownership of the engine and clones it when copied.
    return QIcon(new SvgIconEngine(path, color));
}

} // namespace quelmo::widgets
