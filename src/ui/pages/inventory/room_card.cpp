/*
 * Lays out and paints one inventory card per room, and keeps the decoded first pictures those
 * cards draw. RoomPictures maps room ids to entries, each with a provider watch, a state and a
 * pixmap. state() is the way in: it starts a read on first ask and trims the least recently asked
 * entries past `kept`. show() and decode() turn provider values and downloaded bytes into a state
 * and a picture, then emit changed() so cards get painted again. RoomCard computes every rectangle
 * once through layOut(), and paint() only draws those rectangles with the picture it is handed, so
 * hit targets and tooltips match what shows.
 */
#include "ui/pages/inventory/room_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/table_columns.h"
#include "ui/pages/inventory/room_picture.h"
#include "state/providers/app_container.h"
#include "state/providers/room_image_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/helpers.h"
#include "platform/widgets/network_image_cache.h"
#include "platform/widgets/picture_loader.h"
#include "platform/widgets/svg_icon.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace quelmo {
namespace {

// Spacing shared by layOut() and paint(): margin insets the card and parts the picture from the
// box, boxPadding pads the light-blue box, gap parts its blocks, badgeSpacing parts amenity
// badges, fieldPadding insets field values, and labelSpacing parts a field's label from its box.
constexpr int margin = 10;
constexpr int boxPadding = 8;
constexpr int gap = 6;
constexpr int badgeSpacing = 5;
constexpr int fieldPadding = 10;
constexpr int labelSpacing = 3;

// The picture decoded straight at the card's size (its pixels, for the screen's density), cropped
// to fill it: a large photograph is never held whole in memory.
QPixmap decodedToFill(const QByteArray &bytes, QSize size, qreal ratio)
{
    // The target is in device pixels: a 110 x 110 card picture on a screen of ratio 2 asks for 220
    // x 220, so it stays sharp.
    const QSize pixels = size * ratio;
    const QImage image = widgets::loadPicture(bytes, pixels, widgets::PictureFit::cover);
    // Unreadable or empty bytes give a null pixmap, which decode() turns into the none state.
    if (image.isNull())
        return {};
    // Centre crop of whatever overshoots the target: if the decoded image came out 330 x 220 for a
    // 220 x 220 target, the crop is x 55, y 0, 220 x 220; a side smaller than the target is kept
    // whole.
    const QRect crop(std::max(0, (image.width() - pixels.width()) / 2),
                     std::max(0, (image.height() - pixels.height()) / 2),
                     std::min(image.width(), pixels.width()), std::min(image.height(), pixels.height()));
    QPixmap pixmap = QPixmap::fromImage(image.copy(crop));
    // Back to logical size: a pixmap 220 pixels wide at ratio 2 paints 110 wide, the size of the
    // card's picture rect.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The words of `text` on lines no wider than `width`, broken at spaces only; a word wider than
// that stands alone on its line, whole.
QStringList wordLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    // Splitting with SkipEmptyParts drops runs of spaces, so the lines hold single spaces only; an
    // empty or all-space text gives no line at all.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word joins the last line only if the joined text still fits, and the first word always
        // opens a line. For "Chambre simple supérieure" with room for "Chambre simple" but not the
        // third word, the result is two lines.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + QLatin1Char(' ') + word) <= width)
            lines.back() += QLatin1Char(' ') + word;
        else
            lines.append(word);
    }
    return lines;
}

} // namespace

// ---- pictures ----

RoomPictures::RoomPictures(QSize size, QObject *parent)
    : QObject(parent)
    , m_size(size)
{
    // Downloads finish through the shared image cache: each entry whose watch carries the finished
    // address (set by show()) decodes the bytes. Entries already let go were removed with their
    // watch, so a late download for them matches nothing.
    connect(widgets::NetworkImageCache::shared(), &widgets::NetworkImageCache::loaded, this,
            [this](const QUrl &url, const QByteArray &bytes) {
                for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                    if (it->watch && it->watch->property("link").toUrl() == url)
                        decode(it.key(), bytes);
            });
}

RoomPictures::State RoomPictures::state(const QString &roomId)
{
    // Moving the id to the back on every ask, kept or not, keeps m_order least recently asked
    // first, the order the trimming below relies on.
    m_order.removeOne(roomId);
    m_order.append(roomId);
    // A kept room answers at once with its state, without a new read.
    if (const auto it = m_entries.constFind(roomId); it != m_entries.cend())
        return it->state;
    Entry &entry = m_entries[roomId];
    // The watch lives as long as the entry and is deleted with it when trimmed; its callback
    // routes each new provider value through show().
    auto *watch = appContainer().watch(roomImageProvider(roomId), this,
                                       [this, roomId](const auto &value) { show(roomId, value); });
    entry.watch = watch;
    // Trimming runs after the new id is at the back, so with kept at 48 the 49th room asked drops
    // the one asked longest ago, never the one being asked for.
    while (m_order.size() > kept) {
        const QString oldest = m_order.takeFirst();
        delete m_entries.value(oldest).watch;
        m_entries.remove(oldest);
    }
    // The watch's current value is applied at once, so a picture already known comes back shown
    // from this very call; show() may emit changed() before state() returns.
    show(roomId, watch->value());
    // Read back by key rather than through `entry`, since entries were removed from the hash after
    // that reference was taken.
    return m_entries.value(roomId).state;
}

QPixmap RoomPictures::picture(const QString &roomId) const
{
    // A room that is not kept gives a default entry, so a null pixmap.
    return m_entries.value(roomId).picture;
}

void RoomPictures::show(const QString &roomId, const state::AsyncValue<std::optional<RoomImageModel>> &value)
{
    // A value for a room already trimmed is ignored.
    const auto it = m_entries.find(roomId);
    if (it == m_entries.end())
        return;
    const std::optional<RoomImageModel> *picture = value.valueOrNull();
    // Four outcomes: still reading (loading, the old picture untouched), failed or no picture
    // (none, picture cleared), bytes held in the record (decoded), or only a fetchable address
    // (cache or download). Any other record counts as none.
    if (!picture && !value.hasError()) {
        it->state = State::loading;
    } else if (value.hasError() || !*picture) {
        it->state = State::none;
        it->picture = {};
    } else if (const QByteArray bytes = (*picture)->image.value_or(QByteArray()); !bytes.isEmpty()) {
        // decode() emits changed() itself, hence the early return.
        decode(roomId, bytes);
        return;
    } else if (const QUrl link((*picture)->link.value_or(QString()));
               widgets::NetworkImageCache::isFetchable(link)) {
        // A picture known by its address only: from the image cache, or once downloaded.
        it->watch->setProperty("link", link);
        if (const std::optional<QByteArray> cached = widgets::NetworkImageCache::shared()->cached(link)) {
            decode(roomId, *cached);
            return;
        }
        // Until the download arrives the card paints the placeholder; the cache's loaded signal
        // then finds this entry by the link set above and decodes it.
        it->state = State::none;
        widgets::NetworkImageCache::shared()->fetch(link);
    } else {
        it->state = State::none;
    }
    Q_EMIT changed();
}

void RoomPictures::decode(const QString &roomId, const QByteArray &bytes)
{
    const auto it = m_entries.find(roomId);
    if (it == m_entries.end())
        return;
    // Without an application object the ratio falls back to 1. Every picture is decoded at m_size,
    // the one size given at construction.
    it->picture = decodedToFill(bytes, m_size, qApp ? qApp->devicePixelRatio() : 1.0);
    // A picture that cannot be decoded ends as none, so the card shows the placeholder rather than
    // an empty frame.
    it->state = it->picture.isNull() ? State::none : State::shown;
    Q_EMIT changed();
}

// ---- the card ----

RoomCard::RoomCard(const RoomModel &room, RoomPictures::State state, const QRect &rect, const QFont &font)
    : m_room(room)
    , m_state(state)
    , m_rect(rect)
    , m_font(font)
{
    // layOut() only appends to the action and tip lists, so it runs once per card, here; a
    // different rect, room or picture state means a new card.
    layOut();
}

QString RoomCard::numberText() const
{
    // A room without a number still reads "No ".
    return QStringLiteral("No ") + m_room.number.value_or(QString());
}

QString RoomCard::typeText() const
{
    return m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString();
}

QStringList RoomCard::amenityLabels() const
{
    QStringList labels;
    for (const AmenityModel &amenity : m_room.amenities.value_or(QList<AmenityModel>()))
        labels.append(amenity.label.value_or(QString()));
    return labels;
}

QString RoomCard::priceText() const
{
    // Empty when the room has no price; otherwise fcfaText formats the amount.
    return m_room.price ? fcfaText(m_room.price) : QString();
}

QString RoomCard::capacityText() const
{
    return m_room.capacity ? QString::number(*m_room.capacity) : QString();
}

QString RoomCard::floorText() const
{
    return m_room.floor ? QString::number(*m_room.floor) : QString();
}

QRect RoomCard::actionRect(const QString &action) const
{
    // Returns the first target with that action, or a null rect when the card has none, as for the
    // picture action while no picture shows.
    for (const RowTarget &target : m_geometry.actions)
        if (target.action == action)
            return target.rect;
    return {};
}

void RoomCard::layOut()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const QRect inner = m_rect.adjusted(margin, margin, -margin, -margin);
    const QFontMetrics numberMetrics(sizedFont(m_font, 12));
    const QFontMetrics typeMetrics(sizedFont(m_font, 14, QFont::Medium));
    const QFontMetrics titleMetrics(sizedFont(m_font, 12, QFont::Medium));
    const QFontMetrics amenityMetrics(sizedFont(m_font, 11));
    const QFontMetrics labelMetrics(sizedFont(m_font, 12));
    const QFontMetrics valueMetrics(sizedFont(m_font, 14));

    // The rate, capacity and floor at the bottom: their height is fixed, the top takes the rest.
    const int fieldHeight = valueMetrics.height() + 2 * fieldPadding + 2;
    const int fieldBlock = labelMetrics.height() + labelSpacing + fieldHeight;
    const int bottomBlock = 2 * fieldBlock + gap;
    // The lowest y the amenity badges may reach: above the two field rows, the divider and a
    // margin on each side of it (2 x 10 + 1). For an inner bottom of 299 and the 120 above, that
    // is 300 - 120 - 21 = 159.
    const int topLimit = inner.bottom() + 1 - bottomBlock - (2 * margin + 1);

    m_picture = QRect(inner.topLeft(), pictureSize);
    // The picture is a tap target only while it is shown; the placeholder takes no tap.
    if (hasPicture())
        m_geometry.actions.append({.rect = m_picture, .action = pictureAction, .toolTip = {}});

    // The light-blue box: the number and the two buttons stacked beside it, then the type. A number
    // too wide to stand beside the buttons takes the box's width, and the buttons go beside the
    // type: the number always shows whole, never broken inside a word.
    const int left = m_picture.right() + 1 + margin;
    // The box fills what the picture leaves: with inner left 10 the picture spans 10 to 119 and
    // the box starts at 130.
    const int width = inner.right() + 1 - left;
    const int boxInner = width - 2 * boxPadding;
    const int buttonsWidth = 24;
    const int badgePadding = 16;
    const QFont numberFont = sizedFont(m_font, 12);
    // Room for the number on the buttons' row is the box's inner width less the 24-wide buttons, a
    // 5 gap and the badge's 16 of padding; a box 200 wide leaves 184 - 24 - 5 - 16 = 139.
    const int besideButtons = boxInner - buttonsWidth - 5 - badgePadding;
    const bool beside = QFontMetrics(numberFont).horizontalAdvance(numberText()) <= besideButtons;
    // The number is wrapped at spaces only: at the narrower width when it stands beside the
    // buttons, else across the box.
    m_numberLines = wordLines(numberText(), numberFont, beside ? besideButtons : boxInner - badgePadding);
    int numberWidth = 0;
    for (const QString &line : m_numberLines)
        numberWidth = std::max(numberWidth, numberMetrics.horizontalAdvance(line));
    const int top = inner.top() + boxPadding;
    // The number badge hugs its widest line plus padding, capped at the box's inner width; each
    // line adds a line spacing, and 4 more pixels pad its top and bottom (2 each, used in
    // paint()).
    m_number = QRect(left + boxPadding, top, std::min(numberWidth + badgePadding + 1, boxInner),
                     int(m_numberLines.size()) * numberMetrics.lineSpacing() + 4);
    QRect deleteRect, editRect;
    int typeWidth = boxInner;
    int typeTop = 0;
    if (beside) {
        // Beside: the 22 x 22 delete button sits at the top right with the 24 x 24 edit button 3
        // below it, so the stack is 48 high; the type starts under whichever is taller, the number
        // or this stack, plus the gap.
        deleteRect = QRect(left + width - boxPadding - buttonsWidth, top, 22, 22);
        editRect = QRect(deleteRect.left(), deleteRect.bottom() + 3, 24, 24);
        typeTop = top + std::max(m_number.height(), editRect.bottom() + 1 - top) + gap;
    } else {
        typeTop = m_number.bottom() + 1 + gap;
        // Below: edit sits at the right of the type's first row and delete 2 to its left, 1 lower
        // so the 22-high button is centred on the 24-high one; the type's width stops 5 before
        // delete.
        editRect = QRect(left + width - boxPadding - 24, typeTop, 24, 24);
        deleteRect = QRect(editRect.left() - 2 - 22, typeTop + 1, 22, 22);
        typeWidth = deleteRect.left() - 5 - (left + boxPadding);
    }
    m_geometry.actions.append(
        {.rect = deleteRect, .action = deleteAction, .toolTip = loc.pick(u"Supprimer", u"Delete")});
    m_geometry.actions.append(
        {.rect = editRect, .action = editAction, .toolTip = loc.pick(u"Modifier", u"Edit")});
    // The type on up to two lines, broken between words ("Chambre simple" / "supérieure"); only
    // what a third line would hold is cut, and a word wider than the box.
    QStringList typeLines = wordLines(typeText(), sizedFont(m_font, 14, QFont::Medium), typeWidth);
    // Past two lines, everything from the second line on is joined into the second line, which
    // eliding then cuts: ["A", "B", "C"] becomes ["A", "B C"], shown as far as it fits with an
    // ellipsis.
    if (typeLines.size() > maxTypeLines) {
        const QString rest = typeLines.mid(maxTypeLines - 1).join(QLatin1Char(' '));
        typeLines = typeLines.mid(0, maxTypeLines - 1);
        typeLines.append(rest);
    }
    // Each line is also elided on its own, which cuts a single word wider than the type's width.
    for (QString &line : typeLines)
        line = typeMetrics.elidedText(line, Qt::ElideRight, typeWidth);
    m_typeLines = typeLines;
    m_typeShown = typeLines.join(QLatin1Char('\n'));
    // An empty type still takes one line's height, so the box keeps its shape; in the below layout
    // the row is at least 24 high to hold the buttons.
    const int typeHeight = std::max(1, int(typeLines.size())) * typeMetrics.lineSpacing();
    m_type = QRect(left + boxPadding, typeTop, typeWidth, beside ? typeHeight : std::max(typeHeight, 24));
    // The whole type becomes a tooltip whenever what shows differs from the type's words, that is
    // when an ellipsis cut something.
    if (typeLines.join(QLatin1Char(' ')) != typeText().simplified())
        m_geometry.tips.append({.rect = m_type, .action = {}, .toolTip = typeText()});
    m_box = QRect(left, inner.top(), width, m_type.bottom() + 1 + boxPadding - inner.top());

    // The amenities, as many as fit above the line; "+N" tells the others.
    m_amenitiesTitle = QRect(left, m_box.bottom() + 1 + gap, width, titleMetrics.height());
    const QStringList labels = amenityLabels();
    const int badgeHeight = amenityMetrics.height() + 4;
    // A badge is its text plus 17 (8 padding each side and 1 to spare), never wider than the
    // column, so a longer label is cut in paint() and given a tooltip below.
    const auto badgeWidth = [&](const QString &label) {
        return std::min(width, amenityMetrics.horizontalAdvance(label) + 17);
    };
    // Flows badges left to right, wrapping when a badge would pass the column's right edge; a
    // badge at the start of a row never wraps, so one wider than the column takes a row of its
    // own.
    const auto place = [&](const QStringList &shown, const QString &more) {
        QList<std::pair<QRect, QString>> placed;
        int x = left, y = m_amenitiesTitle.bottom() + 1 + badgeSpacing;
        QStringList all = shown;
        if (!more.isEmpty())
            all.append(more);
        for (const QString &label : all) {
            const int w = badgeWidth(label);
            if (x > left && x + w > left + width) {
                x = left;
                y += badgeHeight + badgeSpacing;
            }
            placed.append({QRect(x, y, w, badgeHeight), label});
            x += w + badgeSpacing;
        }
        return placed;
    };
    // Starts with every amenity and drops one at a time until the last badge, the lowest, ends
    // above topLimit. With five labels of which three fit beside a "+2" badge, it tries 5, then 4
    // with "+1", then 3 with "+2". At zero it stops even if the lone "+N" badge overflows; no
    // labels leave no badge.
    qsizetype fit = labels.size();
    for (;;) {
        const qsizetype hidden = labels.size() - fit;
        const QString more = hidden > 0 ? QStringLiteral("+%1").arg(hidden) : QString();
        m_badges = place(labels.mid(0, fit), more);
        if (m_badges.isEmpty() || m_badges.back().first.bottom() < topLimit || fit == 0)
            break;
        --fit;
    }
    m_shownAmenities = labels.mid(0, fit);
    // The "+N" badge, always last, lists the hidden amenities one per line.
    if (fit < labels.size() && !m_badges.isEmpty())
        m_geometry.tips.append(
            {.rect = m_badges.back().first, .action = {}, .toolTip = labels.mid(fit).join(u'\n')});
    // A badge capped at the column's width cuts its label, so the whole label becomes its tooltip;
    // the test uses the same 17 as badgeWidth.
    for (const auto &[badge, label] : m_badges)
        if (amenityMetrics.horizontalAdvance(label) + 17 > badge.width())
            m_geometry.tips.append({.rect = badge, .action = {}, .toolTip = label});

    // The divider goes a margin below the lowest of the picture, the title and the badges.
    int topBottom = std::max(m_picture.bottom(), m_amenitiesTitle.bottom());
    if (!m_badges.isEmpty())
        topBottom = std::max(topBottom, m_badges.back().first.bottom());
    m_lineY = topBottom + 1 + margin;

    // Rate / Night, then Capacity and Floor side by side.
    int y = m_lineY + 1 + margin;
    m_fields.append(
        {.label = loc.pick(u"Tarif", u"Rate") + QStringLiteral(" / ") + loc.pick(u"Nuit", u"Night"),
         .value = priceText(),
         .labelRect = QRect(inner.left(), y, inner.width(), labelMetrics.height()),
         .box = QRect(inner.left(), y + labelMetrics.height() + labelSpacing, inner.width(), fieldHeight)});
    y += fieldBlock + gap;
    // Capacity and floor share the width with a margin between them: an inner width of 300 gives
    // halves of 145, at inner left and at inner left + 155.
    const int half = (inner.width() - margin) / 2;
    for (int i = 0; i < 2; ++i) {
        const int x = inner.left() + i * (half + margin);
        m_fields.append({.label = i == 0 ? loc.pick(u"Capacité", u"Capacity") : loc.floor(),
                         .value = i == 0 ? capacityText() : floorText(),
                         .labelRect = QRect(x, y, half, labelMetrics.height()),
                         .box = QRect(x, y + labelMetrics.height() + labelSpacing, half, fieldHeight)});
    }
    // How far the parts reach, a margin below the last field, to compare against the card's rect.
    m_contentBottom = m_fields.back().box.bottom() + margin;
}

void RoomCard::paint(QPainter &painter, const QPixmap &picture, std::optional<QPoint> hover) const
{
    const UIData::Colors &colors = UIData::colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's face is filled white and outlined light grey, half a pixel in so the 1-pixel
    // outline lands on whole pixels.
    roundedFill(painter, QRectF(m_rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, colors.white, colors.lightGrey);

    // The picture, or the grey picture icon.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(m_picture), 10, 10);
    // The pixmap is drawn only when the card was laid out as shown; a card laid out as loading or
    // none paints the placeholder even when a pixmap is passed.
    if (hasPicture() && !picture.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(m_picture, picture);
        painter.restore();
    } else {
        painter.fillPath(clip, UIData::withOpacity(colors.lightGrey, 0.6));
        // The icon is rendered at the device's ratio so it stays sharp, and is centred in the
        // picture (70 x 70, offset by 35).
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap icon =
            widgets::renderSvg(RoomPicture::placeholderIcon(), QSize(70, 70), colors.grey, ratio);
        painter.drawPixmap(m_picture.center() - QPoint(35, 35), icon);
    }

    roundedFill(painter, QRectF(m_box), 10, colors.background);
    roundedFill(painter, QRectF(m_number), UIData::radius().small, UIData::withOpacity(colors.primary, 0.15));
    painter.setFont(sizedFont(m_font, 12));
    painter.setPen(colors.primary);
    const QFontMetrics numberMetrics(sizedFont(m_font, 12));
    // Number lines start 2 below the badge top and 8 from its left, half of the 4 and 16 reserved
    // for them in layOut().
    int y = m_number.top() + 2;
    for (const QString &line : m_numberLines) {
        painter.drawText(QPoint(m_number.left() + 8, y + numberMetrics.ascent()), line);
        y += numberMetrics.lineSpacing();
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only delete and edit are drawn here; the picture target shares the list but was painted
    // above.
    for (const RowTarget &target : m_geometry.actions) {
        if (target.action == pictureAction)
            continue;
        // A hover point inside a button, in the same coordinates as the targets, gives that button
        // a faint round backdrop.
        if (hover && target.rect.contains(*hover)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(UIData::withOpacity(colors.primary, 0.1));
            painter.drawEllipse(target.rect);
        }
        const bool remove = target.action == deleteAction;
        const QPixmap icon = remove ? widgets::renderSvg(QStringLiteral(":/assets/images/icons/trash.svg"),
                                                         QSize(18, 18), colors.danger, ratio)
                                    : widgets::renderSvg(assetImage(u"edit_2.png"), QSize(20, 20), {}, ratio);
        // Icons are inset by 2: the 18 icon in the 22 delete button and the 20 icon in the 24 edit
        // button both leave 2 on each side.
        painter.drawPixmap(target.rect.left() + 2, target.rect.top() + 2, icon);
    }
    painter.setFont(sizedFont(m_font, 14, QFont::Medium));
    painter.setPen(colors.primary);
    // m_typeShown holds the lines layOut() chose, joined by newlines, so the text breaks exactly
    // where the layout measured.
    painter.drawText(m_type, Qt::AlignLeft | Qt::AlignVCenter, m_typeShown);

    const AppLocalizations &loc = AppLocalizations::of();
    painter.setFont(sizedFont(m_font, 12, QFont::Medium));
    painter.setPen(colors.black);
    painter.drawText(m_amenitiesTitle, Qt::AlignLeft | Qt::AlignVCenter,
                     loc.pick(u"Équipements", u"Amenities"));
    const QFont amenityFont = sizedFont(m_font, 11);
    const QFontMetrics amenityMetrics(amenityFont);
    painter.setFont(amenityFont);
    for (const auto &[badge, label] : m_badges) {
        roundedFill(painter, QRectF(badge), UIData::radius().small, UIData::withOpacity(colors.primary, 0.1));
        painter.setPen(colors.primary);
        // Eliding at width - 16 never cuts a label the layout found fitting, since those badges
        // are at least 17 wider than their text.
        painter.drawText(badge.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         amenityMetrics.elidedText(label, Qt::ElideRight, badge.width() - 16));
    }

    painter.setPen(QPen(UIData::withOpacity(colors.black, 0.1), 1));
    // The divider at m_lineY, inset a margin from the card's edges.
    painter.drawLine(m_rect.left() + margin, m_lineY, m_rect.right() - margin, m_lineY);

    const QFont labelFont = sizedFont(m_font, 12);
    const QFont valueFont = sizedFont(m_font, 14);
    for (const Field &field : m_fields) {
        painter.setFont(labelFont);
        painter.setPen(colors.black);
        painter.drawText(field.labelRect, Qt::AlignLeft | Qt::AlignVCenter, field.label);
        roundedFill(painter, QRectF(field.box).adjusted(0.5, 0.5, -0.5, -0.5), UIData::radius().small,
                    colors.white, colors.border);
        painter.setFont(valueFont);
        painter.setPen(colors.black);
        // Values are elided to the box less its padding; a missing value draws an empty box.
        painter.drawText(field.box.adjusted(fieldPadding, 0, -fieldPadding, 0),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(valueFont).elidedText(field.value, Qt::ElideRight,
                                                            field.box.width() - 2 * fieldPadding));
    }
    painter.restore();
}

} // namespace quelmo
