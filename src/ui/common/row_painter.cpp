#include "ui/common/row_painter.h"

#include "base/ui_data.h"
#include "platform/application_end.h"
#include "platform/widgets/svg_icon.h"

#include <QCache>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace quelmo {
namespace {

constexpr int textGap = 2;
constexpr int badgeSpacing = 8;
constexpr int badgeLineSpacing = 5;
constexpr int buttonSpacing = 5;
constexpr QChar ellipsis(0x2026);

// One line of a text, shaped: its glyphs, placed from the line's own origin, `baseline` below it;
// how wide its text is, and how high its line (ascent and descent). The text and its font too, for
// the devices that are given texts rather than glyphs (drawLine).
struct ShapedLine
{
    QString text;
    QFont font;
    QList<QGlyphRun> runs;
    qreal baseline = 0;
    qreal width = 0;
    qreal height = 0;
};

// One text of a cell, broken into the lines it shows and shaped. Shaping is most of what painting
// a row costs, and a list repeats its statuses, dates, amounts and types on row after row, so a
// text is shaped once and its glyphs drawn again in any colour.
struct LaidText
{
    QList<ShapedLine> lines;
    int lineSpacing = 0;
    int ascent = 0;
    bool cut = false;
};

struct TextKey
{
    QString text;
    QFont base;
    int size = 0;
    QFont::Weight weight = QFont::Normal;
    int width = 0;
    int lines = 1;
    bool whole = false;

    friend bool operator==(const TextKey &a, const TextKey &b)
    {
        return a.size == b.size && a.weight == b.weight && a.width == b.width && a.lines == b.lines &&
               a.whole == b.whole && a.text == b.text && a.base == b.base;
    }
    friend size_t qHash(const TextKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.text, key.base, key.size, int(key.weight), key.width, key.lines,
                          key.whole);
    }
};

// A font at one size and weight, as the texts of rows are shaped in: the font itself, made once
// and kept, so that the font engine it found stays with it (a font made anew finds its engine again
// in the font database, under its lock, for every text shaped), and its metrics, read once.
struct Face
{
    QFont font;
    int lineSpacing = 0;
    int ascent = 0;
    int height = 0;
    qreal ellipsisWidth = 0;
    QRawFont raw;
};

struct FaceKey
{
    QFont base;
    int size = 0;
    QFont::Weight weight = QFont::Normal;

    friend bool operator==(const FaceKey &a, const FaceKey &b)
    {
        return a.size == b.size && a.weight == b.weight && a.base == b.base;
    }
    friend size_t qHash(const FaceKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.base, key.size, int(key.weight));
    }
};

Face makeFace(const FaceKey &key)
{
    Face face;
    face.font = sizedFont(key.base, key.size, key.weight);
    const QFontMetricsF metrics(face.font);
    const QFontMetrics whole(face.font);
    face.lineSpacing = whole.lineSpacing();
    face.ascent = whole.ascent();
    face.height = whole.height();
    face.ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    face.raw = QRawFont::fromFont(face.font);
    return face;
}

// The face of `base` at `size` pixels and `weight`, kept by the calling thread (faceCache).
Face faceOf(const QFont &base, int size, QFont::Weight weight);

// The width of a line that never wraps.
constexpr qreal unboundedWidth = 100000;

void startLayout(QTextLayout &layout, QTextOption::WrapMode wrap)
{
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
}

// Whether the text holds a right-to-left letter: a line of it then takes its direction from its
// own first letter when drawn alone, which can differ from its paragraph's.
bool hasRightToLeft(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirRLE ||
               direction == QChar::DirRLO || direction == QChar::DirRLI;
    });
}

ShapedLine shapedLine(const QTextLine &line, const QString &text, const QFont &font)
{
    return {.text = text,
            .font = font,
            .runs = line.glyphRuns(),
            .baseline = line.y() + line.ascent(),
            .width = line.naturalTextWidth(),
            .height = line.ascent() + line.descent()};
}

// `text` shaped alone on one line.
ShapedLine shapeAlone(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    startLayout(layout, QTextOption::NoWrap);
    QTextLine line = layout.createLine();
    ShapedLine shaped;
    if (line.isValid()) {
        line.setLineWidth(unboundedWidth);
        shaped = shapedLine(line, text, font);
    }
    layout.endLayout();
    return shaped;
}

// Whether `c` shows as a glyph of its own that reads left to right, one letter one grapheme: the
// latin letters, digits, punctuation and spaces, and the typographic dashes and quotes; no marks,
// controls, soft hyphens or tabs.
bool readsPlain(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x250 && u != 0xad) || (u >= 0x2010 && u <= 0x2027);
}

// What QFontMetrics::elidedText(text, Qt::ElideRight, width) gives, read from `line`, the start of
// `text` laid out wider than `width`, with `runs` its glyphs: the text up to the last letter before
// which it is narrower than the room left beside an ellipsis, then the ellipsis. Eliding would
// shape the text again to measure it; the line has measured it. Read only where the line holds one
// glyph for each letter, all of the font's first face (where eliding takes its ellipsis), and the
// text is plain (readsPlain) without spaces around it; nothing elsewhere.
std::optional<QString> readElided(const QTextLine &line, const QList<QGlyphRun> &runs, const QString &text,
                                  const Face &face, int width)
{
    if (text.size() < 2)
        return text; // eliding gives back a single letter as it is
    const int length = line.textLength();
    if (line.textStart() != 0 || runs.size() != 1 || runs.front().glyphIndexes().size() != length ||
        text.front().isSpace() || text.back().isSpace() || !std::all_of(text.cbegin(), text.cend(), readsPlain) ||
        runs.front().rawFont() != face.raw)
        return std::nullopt;
    const qreal room = width - face.ellipsisWidth;
    if (room < 0)
        return QString();
    const qreal origin = line.cursorToX(0);
    int shown = 0;
    int next = 0;
    do {
        shown = next++;
        if (next > length)
            return std::nullopt;
    } while (next < text.size() && line.cursorToX(next) - origin < room);
    return text.left(shown) + ellipsis;
}

// `text` shaped alone on one line and, when it is wider than `width`, what eliding it into that
// width gives when the line tells it (readElided).
std::pair<ShapedLine, std::optional<QString>> shapeAloneWithin(const QString &text, const Face &face, int width)
{
    const QFont &font = face.font;
    QTextLayout layout(text, font);
    startLayout(layout, QTextOption::NoWrap);
    QTextLine line = layout.createLine();
    std::pair<ShapedLine, std::optional<QString>> shaped;
    if (line.isValid()) {
        line.setLineWidth(unboundedWidth);
        shaped.first = shapedLine(line, text, font);
        if (shaped.first.width > width)
            shaped.second = readElided(line, shaped.first.runs, text, face, width);
    }
    layout.endLayout();
    return shaped;
}

// `shown`, read as what eliding gives (readElided), shaped; or when its glyphs show that it was
// not (its ellipsis is of another face than its letters), what eliding `text` gives, shaped.
ShapedLine shapeElided(const QString &shown, const QString &text, const QFontMetrics &metrics, const QFont &font,
                       int width, QString *elided)
{
    ShapedLine shaped = shapeAlone(shown, font);
    if (shaped.runs.size() <= 1)
        return shaped;
    *elided = metrics.elidedText(text, Qt::ElideRight, width);
    return shapeAlone(*elided, font);
}

// The line of `layout` as drawing `part` (its text without the spaces around it) alone shows it:
// the line's own glyphs, or `part` shaped again when spaces lead the line or its direction may
// differ from its paragraph's.
ShapedLine shapeLine(const QTextLayout &layout, const QTextLine &line, const QString &part, const QFont &font,
                     bool rightToLeft)
{
    const QString &text = layout.text();
    const bool leadingSpace = line.textLength() > 0 && text.at(line.textStart()).isSpace();
    return leadingSpace || rightToLeft ? shapeAlone(part, font) : shapedLine(line, part, font);
}

LaidText shapeText(const TextKey &key)
{
    const Face face = faceOf(key.base, key.size, key.weight);
    const QFont &font = face.font;
    const QFontMetrics metrics(font);
    LaidText laid{.lines = {}, .lineSpacing = face.lineSpacing, .ascent = face.ascent, .cut = false};
    const int maxLines = std::max(1, key.lines);
    const QString &text = key.text;
    const int width = key.width;
    if (text.isEmpty())
        return laid;
    if (!key.whole && maxLines == 1) {
        // What fits shows as it is (elidedText gives it back unchanged), else elided.
        auto [all, read] = shapeAloneWithin(text, face, width);
        if (all.width <= width && !text.back().isSpace()) {
            laid.lines.append(std::move(all));
            return laid;
        }
        QString shown = read ? *read : metrics.elidedText(text, Qt::ElideRight, width);
        if (shown == text)
            laid.lines.append(std::move(all));
        else
            laid.lines.append(read ? shapeElided(*read, text, metrics, font, width, &shown) : shapeAlone(shown, font));
        laid.cut = shown != text;
        return laid;
    }
    // Lines break between words only: a word is never split.
    QTextLayout layout(text, font);
    startLayout(layout, QTextOption::WordWrap);
    const bool rightToLeft = hasRightToLeft(text);
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        // A text that may be cut stops at its last line, or at a word wider than the cell, with
        // what is left elided into that line. The line that holds all that is left and fits is
        // what eliding gives back unchanged: its own glyphs serve, as for the lines before it.
        const bool tooWide = line.naturalTextWidth() > width;
        const bool holdsTheRest = line.textLength() > 0 && line.textStart() + line.textLength() >= text.size() &&
                                  !tooWide &&
                                  !rightToLeft && !text.at(line.textStart()).isSpace();
        if (!key.whole && !holdsTheRest && (laid.lines.size() == maxLines - 1 || tooWide)) {
            const QString rest = text.mid(line.textStart()).trimmed();
            // A word wider than the cell that starts the text is elided from its line as laid.
            std::optional<QString> read;
            if (tooWide && rest.size() == text.size())
                read = readElided(line, line.glyphRuns(), text, face, width);
            QString shown = read ? *read : metrics.elidedText(rest, Qt::ElideRight, width);
            laid.lines.append(read && shown != rest ? shapeElided(*read, rest, metrics, font, width, &shown)
                                                    : shapeAlone(shown, font));
            laid.cut = shown != rest;
            break;
        }
        laid.lines.append(shapeLine(layout, line, part, font, rightToLeft));
    }
    layout.endLayout();
    return laid;
}

// The painter's caches of the calling thread, each emptied by releaseRowPainterCaches on it.
QList<void (*)()> &threadCaches()
{
    thread_local QList<void (*)()> t_caches;
    return t_caches;
}

bool onApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Has the GUI thread's caches emptied when the application goes.
void followApplication()
{
    if (onApplicationThread())
        releaseWithApplication([] { releaseRowPainterCaches(); });
}

// The calling thread's cache of `Value`s by `Key`, holding `Kept` of them on the GUI thread. Each
// thread that paints rows has its own: a shaped text holds glyphs whose font engine belongs to the
// thread that shaped it, and is drawn and let go on that thread only. A render thread paints a
// share of each screen's rows and keeps an eighth as many (what it keeps is what rows repeat:
// statuses, types, dates). The GUI thread's are emptied when the application goes (and followed
// again by the next one), while the application's font database stands, not after it at the
// program's exit; another thread empties its own before it ends (releaseRowPainterCaches).
template<class Key, class Value, qsizetype Kept>
QCache<Key, Value> &appCache()
{
    thread_local QCache<Key, Value> t_cache(onApplicationThread() ? Kept : std::max<qsizetype>(16, Kept / 8));
    thread_local bool t_listed = false;
    if (!t_listed) {
        t_listed = true;
        threadCaches().append([] { t_cache.clear(); });
    }
    followApplication();
    return t_cache;
}

// What `make` gives for `key`, from `cache` when it was made lately. A cache is its thread's own
// (appCache), so no lock is needed.
template<class Key, class Value, class Make>
Value cached(QCache<Key, Value> &cache, Key key, const Make &make)
{
    if (const Value *known = cache.object(key))
        return *known;
    Value value = make(key);
    cache.insert(std::move(key), new Value(value));
    return value;
}

// How many faces are kept: the few sizes and weights of a list's texts and badges.
constexpr qsizetype keptFaces = 128;

Face faceOf(const QFont &base, int size, QFont::Weight weight)
{
    return cached(appCache<FaceKey, Face, keptFaces>(), FaceKey{.base = base, .size = size, .weight = weight},
                  makeFace);
}

// How many shaped texts are kept: a few screens of rows, and every label they repeat.
constexpr qsizetype keptTexts = 2048;

// The texts shaped once and not kept, by their keys' hashes: a text is kept when it is shaped a
// second time. Most texts of a list are a row's own (a name, a reference, an amount), painted once
// as the list scrolls by and never again; keeping each of them would only push out what rows
// repeat (statuses, types, dates) and cost their insertion and eviction. A hash shared by two texts
// only keeps the second sooner. Forgotten, as a whole, after some screens of rows.
QSet<size_t> &textsSeenOnce()
{
    thread_local QSet<size_t> t_seen;
    thread_local bool t_listed = false;
    if (!t_listed) {
        t_listed = true;
        threadCaches().append([] { t_seen.clear(); });
    }
    return t_seen;
}

constexpr qsizetype rememberedTexts = 4 * keptTexts;

LaidText layText(const CellText &text, int width, const QFont &base, int defaultSize)
{
    QCache<TextKey, LaidText> &cache = appCache<TextKey, LaidText, keptTexts>();
    TextKey key{.text = text.text,
                .base = base,
                .size = text.size > 0 ? text.size : defaultSize,
                .weight = text.weight,
                .width = width,
                .lines = text.lines,
                .whole = text.whole};
    if (const LaidText *known = cache.object(key))
        return *known;
    QSet<size_t> &seen = textsSeenOnce();
    const size_t hash = qHash(key);
    if (seen.remove(hash)) {
        LaidText laid = shapeText(key);
        cache.insert(std::move(key), new LaidText(laid));
        return laid;
    }
    if (seen.size() >= rememberedTexts)
        seen.clear();
    seen.insert(hash);
    return shapeText(key);
}

// A badge's label as it shows within `room`: elided when too long, shaped, with the size of its
// line as QPainter::drawText places it in a rectangle.
struct LaidBadge
{
    QString shown;
    int advance = 0;
    int height = 0;
    ShapedLine line;
};

struct BadgeKey
{
    QString label;
    QFont base;
    int size = 0;
    int room = 0;

    friend bool operator==(const BadgeKey &a, const BadgeKey &b)
    {
        return a.size == b.size && a.room == b.room && a.label == b.label && a.base == b.base;
    }
    friend size_t qHash(const BadgeKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.label, key.base, key.size, key.room);
    }
};

LaidBadge layBadge(const CellBadge &badge, int room, const QFont &base)
{
    return cached(appCache<BadgeKey, LaidBadge, keptTexts>(),
                  BadgeKey{.label = badge.label, .base = base, .size = badge.textSize, .room = room},
                  [](const BadgeKey &key) {
                      const Face face = faceOf(key.base, key.size, QFont::Normal);
                      const QFont &font = face.font;
                      const QFontMetrics metrics(font);
                      LaidBadge laid;
                      laid.shown = metrics.elidedText(key.label, Qt::ElideRight, key.room);
                      laid.advance = metrics.horizontalAdvance(laid.shown);
                      laid.height = face.height;
                      laid.line = shapeAlone(laid.shown, font);
                      return laid;
                  });
}

// Whether the painter draws the glyphs kept: the raster engine (the screen, images) does; other
// devices (a PDF, a printer, a recording of what is drawn) are given the texts themselves.
bool drawsGlyphs(const QPainter &painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

void drawLine(QPainter &painter, const ShapedLine &line, const QPointF &baseline)
{
    if (!drawsGlyphs(painter)) {
        painter.setFont(line.font);
        painter.drawText(baseline, line.text);
        return;
    }
    for (const QGlyphRun &run : line.runs)
        painter.drawGlyphRun(baseline - QPointF(0, line.baseline), run);
}

// A badge's outline: its rectangle with rounded corners, on the middle of its edge pixels.
QPainterPath badgeOutline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), UIData::radius().small, UIData::radius().small);
    return path;
}

struct BackKey
{
    QSize size;
    quint64 color = 0; // QRgba64: the colour as the raster engine takes it
    qreal ratio = 1;

    friend bool operator==(const BackKey &a, const BackKey &b)
    {
        return a.size == b.size && a.color == b.color && a.ratio == b.ratio;
    }
    friend size_t qHash(const BackKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.size.width(), key.size.height(), key.color, key.ratio);
    }
};

// How many badge backs are kept: a list shows a few statuses, each of a few widths. One is a
// badge's pixels (some 100 x 24, under 10 KiB), so they take well under a megabyte.
constexpr qsizetype keptBacks = 64;

// The back of a badge of `size`: its outline filled with `color`, antialiased, on a clear picture.
// Filling the rounded corners costs more than the rest of a badge; drawn at whole pixels, the
// picture gives the very pixels that filling the outline there gives.
QImage badgeBack(const BackKey &key)
{
    QImage image(key.size * key.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(badgeOutline(QRectF(QPointF(), QSizeF(key.size))),
                     QColor::fromRgba64(QRgba64::fromRgba64(key.color)));
    return image;
}

// Whether the painter places what it draws at whole device pixels, opaque, over what is there:
// a picture drawn then shows as what it holds.
bool placesWholePixels(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    return drawsGlyphs(painter) && transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy()) &&
           painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void drawBadge(QPainter &painter, const QRect &rect, const CellBadge &badge, const LaidBadge &label)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (placesWholePixels(painter) && ratio == std::floor(ratio)) {
        const BackKey key{.size = rect.size(), .color = quint64(badge.backColor.rgba64()), .ratio = ratio};
        painter.drawImage(rect.topLeft(), cached(appCache<BackKey, QImage, keptBacks>(), key, badgeBack));
    } else {
        painter.fillPath(badgeOutline(rect), badge.backColor);
    }
    // The outline is stroked where it stands: a picture of it drawn over the back differs from the
    // stroke in some of the pixels its antialiasing blends.
    if (badge.border) {
        painter.setPen(QPen(badge.foreColor, 1));
        painter.drawPath(badgeOutline(rect));
    }
    painter.setPen(badge.foreColor);
    if (!drawsGlyphs(painter)) {
        painter.setFont(label.line.font);
        painter.drawText(rect.marginsRemoved(badge.padding), Qt::AlignLeft | Qt::AlignVCenter, label.shown);
        painter.restore();
        return;
    }
    // Where drawText(rect, AlignLeft | AlignVCenter) puts the line, clipped as it clips a line
    // that the rectangle does not hold.
    const QRectF text = QRectF(rect.marginsRemoved(badge.padding));
    const qreal top = text.top() + (text.height() - label.line.height) / 2;
    if (!text.contains(QRectF(text.left(), top, label.line.width, label.line.height)))
        painter.setClipRect(text, Qt::IntersectClip);
    drawLine(painter, label.line, QPointF(text.left(), top + label.line.baseline));
    painter.restore();
}

struct PaintedBadgeKey
{
    QString label;
    QFont base;
    int textSize = 0;
    int room = 0;
    QMargins padding;
    QSize size;
    quint64 fore = 0; // QRgba64, as BackKey's colour
    quint64 back = 0;
    quint64 ground = 0;
    bool border = false;
    qreal ratio = 1;
    int hints = 0; // the painter's render hints, which the glyphs are drawn with

    friend bool operator==(const PaintedBadgeKey &a, const PaintedBadgeKey &b)
    {
        return a.size == b.size && a.fore == b.fore && a.back == b.back && a.ground == b.ground &&
               a.border == b.border && a.ratio == b.ratio && a.hints == b.hints && a.room == b.room &&
               a.textSize == b.textSize && a.padding == b.padding && a.label == b.label && a.base == b.base;
    }
    friend size_t qHash(const PaintedBadgeKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.label, key.size.width(), key.size.height(), key.fore, key.back, key.ground,
                          key.ratio, key.room);
    }
};

// How many painted badges are kept: a list shows a few statuses and types, each of a few widths,
// on one or two colours. One is a badge's pixels on its ground (some 130 x 30, about 16 KiB; at
// most a cell's width, some 300 x 40, 48 KiB), so they take one to three megabytes.
constexpr qsizetype keptBadges = 64;

// The badge as drawBadge paints it on `ground`, with the ground around it: the very pixels that
// painting it there gives, when it is placed at whole pixels on that colour. Painted within a
// margin of the ground that shows whether its painting stays within its rectangle (a glyph may
// reach out of it); a null picture when it does not, for the badge is then drawn where it stands.
QImage paintedBadge(const PaintedBadgeKey &key, const CellBadge &badge, const LaidBadge &label)
{
    const int margin = std::max(4, key.size.height());
    const QColor ground = QColor::fromRgba64(QRgba64::fromRgba64(key.ground));
    QImage image((key.size + QSize(2 * margin, 2 * margin)) * key.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(ground);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::RenderHints(key.hints));
        drawBadge(painter, QRect(QPoint(margin, margin), key.size), badge, label);
    }
    const QRgb plain = ground.rgba();
    const QRect inner(QPoint(margin, margin) * key.ratio, key.size * key.ratio);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const bool within = y >= inner.top() && y <= inner.bottom();
        for (int x = 0; x < image.width(); ++x) {
            if (within && x == inner.left())
                x = inner.right() + 1;
            if (x < image.width() && line[x] != plain)
                return QImage();
        }
    }
    // Opaque throughout: kept without its alpha channel, it is copied line by line where drawn.
    QImage kept = image.copy(inner);
    kept.reinterpretAsFormat(QImage::Format_RGB32);
    kept.setDevicePixelRatio(key.ratio);
    return kept;
}

struct IconKey
{
    QString path;
    int size = 0;
    QColor tint;
    qreal ratio = 1;

    friend bool operator==(const IconKey &a, const IconKey &b)
    {
        return a.size == b.size && a.ratio == b.ratio && a.tint == b.tint && a.path == b.path;
    }
    friend size_t qHash(const IconKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.path, key.size, quint64(key.tint.rgba64()), key.ratio);
    }
};

// How many buttons' icons are kept: the few icons of the lists' action buttons, some 20 x 20 pixels
// each.
constexpr qsizetype keptIcons = 32;

// A button's icon, as drawSvgImage gives it, kept here so that a row does not draw the icon again for
// each of its buttons at each paint. Drawn and kept as an image, which needs no window system: rows
// are painted on other threads than the GUI thread too, which must not touch a pixmap.
QImage buttonIcon(const CellButton &button, qreal ratio)
{
    IconKey key{.path = button.icon, .size = button.size, .tint = button.tint.value_or(QColor()), .ratio = ratio};
    return cached(appCache<IconKey, QImage, keptIcons>(), std::move(key), [](const IconKey &wanted) {
        return widgets::drawSvgImage(wanted.path, QSize(wanted.size, wanted.size), wanted.tint, wanted.ratio);
    });
}

// A badge of a row painted on one colour, `ground`: from the picture kept of it on that colour
// when the painter places whole pixels and nothing of the row lies under it (it stands within
// the row, in a cell without texts), else drawn where it stands.
void drawBadgeOn(QPainter &painter, const QRect &rect, const CellBadge &badge, const LaidBadge &label,
                 int room, const QFont &base, const std::optional<QColor> &ground, bool alone)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!ground || ground->alpha() != 255 || !alone || !placesWholePixels(painter) || ratio != std::floor(ratio)) {
        drawBadge(painter, rect, badge, label);
        return;
    }
    const PaintedBadgeKey key{.label = badge.label,
                              .base = base,
                              .textSize = badge.textSize,
                              .room = room,
                              .padding = badge.padding,
                              .size = rect.size(),
                              .fore = quint64(badge.foreColor.rgba64()),
                              .back = quint64(badge.backColor.rgba64()),
                              .ground = quint64(ground->rgba64()),
                              .border = badge.border,
                              .ratio = ratio,
                              .hints = int(painter.renderHints())};
    const QImage image =
        cached(appCache<PaintedBadgeKey, QImage, keptBadges>(), key,
               [&badge, &label](const PaintedBadgeKey &wanted) { return paintedBadge(wanted, badge, label); });
    if (image.isNull())
        drawBadge(painter, rect, badge, label);
    else
        painter.drawImage(rect.topLeft(), image);
}

void layCell(QPainter *painter, const QRect &row, const QRect &cell, const Cell &content, const RowStyle &style,
             const QFont &base, const std::optional<QPoint> &hover, const std::optional<QColor> &ground,
             RowGeometry &geometry)
{
    // Texts, stacked and standing in the middle of the cell (a cell holds one or two: kept on the
    // stack, not allocated for each cell of each row).
    QVarLengthArray<LaidText, 4> texts;
    texts.reserve(content.texts.size());
    int textsHeight = 0;
    bool cut = false;
    for (const CellText &text : content.texts) {
        texts.append(layText(text, cell.width(), base, style.textSize));
        textsHeight += int(std::max<qsizetype>(1, texts.back().lines.size())) * texts.back().lineSpacing;
        cut = cut || texts.back().cut;
    }
    textsHeight += textGap * int(std::max<qsizetype>(0, texts.size() - 1));
    if (cut) {
        QStringList whole;
        for (const CellText &text : content.texts)
            whole.append(text.text);
        geometry.tips.append({.rect = cell, .action = {}, .toolTip = whole.join(QLatin1Char('\n'))});
    }
    if (painter) {
        int y = cell.top() + (cell.height() - textsHeight) / 2;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const LaidText &text = texts[i];
            painter->setPen(content.texts[i].color.value_or(UIData::colors().black));
            for (const ShapedLine &line : text.lines) {
                drawLine(*painter, line, QPointF(cell.left(), y + text.ascent));
                y += text.lineSpacing;
            }
            if (text.lines.isEmpty())
                y += text.lineSpacing;
            y += textGap;
        }
    }

    // Badges, side by side, onto further lines when the cell is too narrow.
    if (!content.badges.isEmpty()) {
        struct Placed
        {
            QRect rect;
            LaidBadge label;
            int room = 0;
        };
        QVarLengthArray<Placed, 4> placed;
        placed.reserve(content.badges.size());
        int x = cell.left(), y = 0, lineHeight = 0;
        for (const CellBadge &badge : content.badges) {
            const int room = cell.width() - badge.padding.left() - badge.padding.right();
            LaidBadge label = layBadge(badge, std::max(0, room), base);
            const QSize size(label.advance + badge.padding.left() + badge.padding.right() + 1,
                             label.height + badge.padding.top() + badge.padding.bottom());
            if (x > cell.left() && x + size.width() > cell.right() + 1) {
                x = cell.left();
                y += lineHeight + badgeLineSpacing;
                lineHeight = 0;
            }
            placed.append({QRect(QPoint(x, y), size), std::move(label), std::max(0, room)});
            x += size.width() + badgeSpacing;
            lineHeight = std::max(lineHeight, size.height());
        }
        const int top = cell.top() + (cell.height() - (y + lineHeight)) / 2;
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QRect rect = placed[i].rect.translated(0, top);
            const CellBadge &badge = content.badges[i];
            if (placed[i].label.shown != badge.label)
                geometry.tips.append({.rect = rect, .action = {}, .toolTip = badge.label});
            if (!badge.action.isEmpty())
                geometry.actions.append({.rect = rect, .action = badge.action, .toolTip = {}});
            if (painter)
                drawBadgeOn(*painter, rect, badge, placed[i].label, placed[i].room, base, ground,
                            content.texts.isEmpty() && row.contains(rect));
        }
    }

    // Buttons, in a row from the start of the cell.
    int x = cell.left();
    for (const CellButton &button : content.buttons) {
        const int side = button.size + 4;
        const QRect rect(x, cell.top() + (cell.height() - side) / 2, side, side);
        geometry.actions.append({.rect = rect, .action = button.action, .toolTip = button.toolTip});
        if (painter) {
            if (hover && rect.contains(*hover)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(UIData::withOpacity(UIData::colors().primary, 0.1));
                painter->drawEllipse(rect);
                painter->restore();
            }
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            painter->drawImage(rect.left() + 2, rect.top() + 2, buttonIcon(button, ratio));
        }
        x += side + buttonSpacing;
    }
}

} // namespace

QStringList Cell::words() const
{
    QStringList words;
    for (const CellText &text : texts)
        words.append(text.text);
    for (const CellBadge &badge : badges)
        words.append(badge.label);
    for (const CellButton &button : buttons)
        words.append(button.toolTip);
    return words;
}

RowGeometry layoutRow(QPainter *painter, const QRect &rect, const RowCells &cells, const RowStyle &style,
                      const QFont &font, std::optional<QPoint> hover, std::optional<QColor> ground)
{
    RowGeometry geometry;
    geometry.cells = columnRects(style.columns, rect.marginsRemoved(style.padding), style.spacing);
    if (painter)
        painter->save();
    for (qsizetype i = 0; i < cells.size() && i < geometry.cells.size(); ++i)
        layCell(painter, rect, geometry.cells[i], cells[i], style, font, hover, ground, geometry);
    if (painter)
        painter->restore();
    return geometry;
}

void releaseRowPainterCaches()
{
    for (void (*release)() : std::as_const(threadCaches()))
        release();
}

void roundedFill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
                 const std::optional<QColor> &border)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(path);
    }
}

QFont sizedFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

int rowHeightFor(const QFont &font, int size, int lines, const QMargins &padding)
{
    return QFontMetrics(sizedFont(font, size, QFont::Normal)).lineSpacing() * std::max(1, lines) +
           padding.top() + padding.bottom();
}

} // namespace quelmo
