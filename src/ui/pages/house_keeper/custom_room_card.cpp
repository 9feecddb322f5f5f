/*
 * Lays out and paints one room tile as plain geometry, with no widget behind it. The constructor
 * computes every rectangle once through layOut() from the card's rect, font and look, and paint()
 * then draws into those rectangles. The texts are built again from the room and the current
 * localization on each call. layOut() also fills m_geometry, the action rectangles and tooltip
 * areas the board hit-tests against. Nothing lays the card out again, so a change of room, rect,
 * font or look needs a new card.
 */
#include "ui/pages/house_keeper/custom_room_card.h"

#include "ui/common/asset_images.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>

#include <algorithm>

namespace quelmo {
namespace {

// padding is the card's inner margin and gap the space around the white block. actionHeight is
// both the status dropdown's height and the side of the square problem button. cleanerHeight is
// the cleaner dropdown's height in assign mode.
constexpr int padding = 8;
constexpr int gap = 10;
constexpr int actionHeight = 35;
constexpr int cleanerHeight = 28;
// The dropdowns' text inset, chevron and corners.
constexpr int boxPadding = 10;
constexpr int chevronSize = 14;
constexpr int boxRadius = 5;

QString chevronPath()
{
    return QStringLiteral(":/assets/images/icons/chevron_down.svg");
}

// Falls back to a ratio of 1 when the painter has no device, so the chevron can still be rendered.
qreal ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// The one font used both to measure status names in minimumWidth() and to paint the dropdowns, so
// what is measured matches what is drawn.
QFont boxFont(const QFont &font)
{
    return sizedFont(font, 12, QFont::Medium);
}

// A dropdown as the board paints it: filled, with its text (cut with an ellipsis) and a chevron.
void paintBox(QPainter &painter, const QRect &box, const QFont &font, const QColor &fill,
              const std::optional<QColor> &border, const QColor &text, const QString &shown)
{
    // The half-pixel inset puts a 1px border on pixel centres, inside the box.
    roundedFill(painter, QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, fill, border);
    // Leaves boxPadding on the left, and on the right boxPadding plus the chevron and a 4px gap: a
    // 100px box keeps 100 - 10 - 28 = 62px for its text.
    const QRect textRect = box.adjusted(boxPadding, 0, -(boxPadding + chevronSize + 4), 0);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(shown, Qt::ElideRight, textRect.width()));
    // The chevron is rendered in the text colour, so a greyed busy box greys its chevron too.
    const QPixmap chevron =
        widgets::renderSvg(chevronPath(), QSize(chevronSize, chevronSize), text, ratioOf(painter));
    // box.right() is the last pixel column, hence the +1: the chevron ends boxPadding in from the
    // right edge and is centred vertically.
    painter.drawPixmap(QRect(box.right() - boxPadding - chevronSize + 1, box.center().y() - chevronSize / 2,
                             chevronSize, chevronSize),
                       chevron);
}

} // namespace

CustomRoomCard::CustomRoomCard(RoomModel room, const QRect &rect, const QFont &font, Look look)
    : m_room(std::move(room))
    , m_rect(rect)
    , m_font(font)
    , m_look(std::move(look))
{
    layOut();
}

// Adds up what layOut() gives the status dropdown's text: the card padding on both sides, the box
// insets and chevron with its 4px gap, the 5px before the problem button and the button itself.
// With the widest status name at 80px this gives 16 + 80 + 20 + 14 + 4 + 5 + 35 = 174, and at that
// width the dropdown's text area is exactly 80px.
int CustomRoomCard::minimumWidth(const QFont &font)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const QFontMetrics metrics(boxFont(font));
    int widest = 0;
    for (HKStatus status : enumValues<HKStatus>())
        widest = std::max(widest, metrics.horizontalAdvance(toTranslate(status, loc)));
    return 2 * padding + widest + 2 * boxPadding + chevronSize + 4 + 5 + actionHeight;
}

QString CustomRoomCard::cleanersMissingText()
{
    return AppLocalizations::of().pick(
        u"Aucune ménagère ne peut être assignée : l'équipe n'a aucun membre au rôle Ménagère. Ajoutez-en une "
        u"dans Paramètres > Équipe & Permissions.",
        u"No cleaner can be assigned: the team has no member with the Cleaner role. Add one in Settings > "
        u"Team & Permissions.");
}

// A room with no housekeeping status is coloured, labelled and drawn as clean.
HKStatus CustomRoomCard::status() const
{
    return m_room.hkStatus.value_or(HKStatus::clean);
}

QColor CustomRoomCard::statusColor() const
{
    return getColor(status());
}

QString CustomRoomCard::numberText() const
{
    return QStringLiteral("No ") + m_room.number.value_or(QString());
}

QString CustomRoomCard::occupancyText() const
{
    return toTranslate(m_room.occStatus, AppLocalizations::of());
}

QString CustomRoomCard::typeText() const
{
    return m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString();
}

// Floor 3 reads as the localized floor label, ": " and "3". A missing floor leaves the label and
// the colon alone.
QString CustomRoomCard::floorText() const
{
    return AppLocalizations::of().floor() + QStringLiteral(": ") +
           (m_room.floor ? QString::number(*m_room.floor) : QString());
}

QString CustomRoomCard::statusText() const
{
    return toTranslate(status(), AppLocalizations::of());
}

// There are three cases: outside assign mode, a fixed line; in assign mode with no cleaner chosen
// and an empty team, "No cleaner"; otherwise the chosen name or "Assign to". A chosen cleaner wins
// over noCleaners.
QString CustomRoomCard::checkText() const
{
    const AppLocalizations &loc = AppLocalizations::of();
    if (!m_look.assignMode)
        return loc.pick(u"Dernier contrôle effectué", u"Last check performed");
    if (!m_look.cleaner && m_look.noCleaners)
        return loc.pick(u"Aucune ménagère", u"No cleaner");
    return m_look.cleaner.value_or(loc.pick(u"Assigner à", u"Assign to"));
}

// Measures each text with the font paint() uses, against the width layOut() gave it. The status
// width repeats paintBox()'s text inset. The type is left out because layOut() elides it and adds
// a tooltip.
QStringList CustomRoomCard::cutTexts() const
{
    QStringList cut;
    const auto check = [&cut](const QFont &font, const QString &text, int width) {
        if (QFontMetrics(font).horizontalAdvance(text) > width)
            cut.append(text);
    };
    check(sizedFont(m_font, 14, QFont::Bold), numberText(), m_number.width());
    check(sizedFont(m_font, 10), occupancyText(), m_badge.width() - 2);
    check(sizedFont(m_font, 12), floorText(), m_floor.width());
    check(boxFont(m_font), statusText(), m_statusBox.width() - 2 * boxPadding - chevronSize - 4);
    return cut;
}

QStringList CustomRoomCard::focusStops() const
{
    if (m_look.assignMode)
        return {statusAction, cleanerAction, problemAction};
    return {statusAction, problemAction};
}

QString CustomRoomCard::accessibleName() const
{
    return QStringList{numberText(), typeText(), floorText(), occupancyText(), statusText()}.join(u", ");
}

// With an empty team, the cleaner action reads the dropdown's text followed by the reason. With a
// chosen cleaner it reads "Assigned to: name". An unknown action gives an empty text.
QString CustomRoomCard::actionName(const QString &action) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    if (action == statusAction)
        return loc.pick(u"État", u"Status") + QStringLiteral(": ") + statusText();
    if (action == cleanerAction && !m_look.cleaner && m_look.noCleaners)
        return checkText() + QStringLiteral(". ") + cleanersMissingText();
    if (action == cleanerAction)
        return m_look.cleaner
                   ? loc.pick(u"Assignée à", u"Assigned to") + QStringLiteral(": ") + *m_look.cleaner
                   : checkText();
    if (action == problemAction)
        return loc.pick(u"Signaler un incident", u"Report a problem");
    return {};
}

// Busy actions are never added to m_geometry.actions, so they get an empty rect here even though
// they are still painted.
QRect CustomRoomCard::actionRect(const QString &action) const
{
    for (const RowTarget &target : m_geometry.actions)
        if (target.action == action)
            return target.rect;
    return {};
}

void CustomRoomCard::layOut()
{
    // inner is the card less its padding. All the parts below are placed inside it, top down and
    // bottom up.
    const QRect inner = m_rect.adjusted(padding, padding, -padding, -padding);
    const QFontMetrics number(sizedFont(m_font, 14, QFont::Bold));
    const QFontMetrics badge(sizedFont(m_font, 10));
    const QFontMetrics line(sizedFont(m_font, 12, QFont::Bold));
    const QFontMetrics floor(sizedFont(m_font, 12));

    // The top box: the number and the occupancy badge, then the type and the floor.
    const int badgeHeight = badge.height() + 2 + 2;
    // The badge is its text height plus 2px above and below. The first row takes whichever of the
    // badge and the number is taller.
    const int firstHeight = std::max(number.height(), badgeHeight);
    const int secondHeight = std::max(line.height(), floor.height());
    // 5px inset, first row, 4px between the rows, second row, 5px inset. These match the 6/5
    // insets of topInner just below.
    m_top = QRect(inner.left(), inner.top(), inner.width(), 5 + firstHeight + 4 + secondHeight + 5);
    const QRect topInner = m_top.adjusted(6, 5, -6, -5);
    // The badge is its text plus 12px wide and is right-aligned. With a 20px row and a 16px badge
    // it sits (20 - 16) / 2 = 2px down.
    const int badgeWidth = badge.horizontalAdvance(occupancyText()) + 10 + 2;
    m_badge = QRect(topInner.right() - badgeWidth + 1, topInner.top() + (firstHeight - badgeHeight) / 2,
                    badgeWidth, badgeHeight);
    // The number takes what is left of the badge less a 5px gap. The width is clamped at zero on
    // very narrow cards.
    m_number =
        QRect(topInner.left(), topInner.top(), std::max(0, topInner.width() - badgeWidth - 5), firstHeight);
    const int floorWidth = floor.horizontalAdvance(floorText());
    const int secondTop = topInner.top() + firstHeight + 4;
    // The floor keeps its full width on the right. The type gives way and is elided once, here,
    // into m_typeShown.
    m_floor = QRect(topInner.right() - floorWidth + 1, secondTop, floorWidth, secondHeight);
    m_type = QRect(topInner.left(), secondTop, std::max(0, topInner.width() - floorWidth - 5), secondHeight);
    m_typeShown = line.elidedText(typeText(), Qt::ElideRight, m_type.width());

    // The actions along the bottom: the status dropdown, then the problem button.
    const int actionsTop = inner.bottom() - actionHeight + 1;
    // The problem button is a square in the bottom-right corner. The status dropdown fills the
    // space to its left, less a 5px gap.
    m_problem = QRect(inner.right() - actionHeight + 1, actionsTop, actionHeight, actionHeight);
    m_statusBox =
        QRect(inner.left(), actionsTop, std::max(0, inner.width() - actionHeight - 5), actionHeight);

    // The white status block between: icon, status and the last line, centred.
    m_block = QRect(inner.left(), m_top.bottom() + 1 + gap, inner.width(),
                    std::max(0, actionsTop - gap - (m_top.bottom() + 1 + gap)));
    const QRect blockInner = m_block.adjusted(6, 6, -6, -6);
    // The icon's width comes from the SVG at a fixed height. When that size is invalid, the icon
    // falls back to a square.
    const QSize icon = widgets::svgSize(iconPath(status()), QSize(0, hkStatusIconHeight));
    const QFontMetrics statusMetrics(sizedFont(m_font, 13, QFont::DemiBold));
    const QFontMetrics checkMetrics(sizedFont(m_font, 10));
    // The status is measured word-wrapped inside a 1000px-tall probe, so a long status wraps and
    // the block reserves its real height.
    const int statusHeight =
        statusMetrics.boundingRect(QRect(0, 0, blockInner.width(), 1000), Qt::TextWordWrap, statusText())
            .height();
    // In assign mode the last part is a fixed 4px gap plus the cleaner dropdown. Otherwise it is
    // the wrapped text's own height.
    const int checkHeight =
        m_look.assignMode
            ? 4 + cleanerHeight
            : checkMetrics.boundingRect(QRect(0, 0, blockInner.width(), 1000), Qt::TextWordWrap, checkText())
                  .height();
    const int contentHeight = hkStatusIconHeight + 2 + statusHeight + checkHeight;
    // The content is centred vertically: a 100px inner block holding 80px of content starts 10px
    // down. Content taller than the block is clamped to start at the top.
    int y = blockInner.top() + std::max(0, (blockInner.height() - contentHeight) / 2);
    const int iconWidth = icon.isValid() ? icon.width() : hkStatusIconHeight;
    m_icon = QRect(blockInner.center().x() - iconWidth / 2, y, iconWidth, hkStatusIconHeight);
    y += hkStatusIconHeight + 2;
    m_status = QRect(blockInner.left(), y, blockInner.width(), statusHeight);
    y += statusHeight;
    // In assign mode the dropdown sits 4px under the status text, the same gap counted in
    // checkHeight.
    m_check = m_look.assignMode ? QRect(blockInner.left(), y + 4, blockInner.width(), cleanerHeight)
                                : QRect(blockInner.left(), y, blockInner.width(), checkHeight);

    const AppLocalizations &loc = AppLocalizations::of();
    // Starts from empty geometry, so each layout builds its targets from scratch.
    m_geometry = RowGeometry();
    // While the status is changing, the dropdown gets no target, so presses on it do nothing, but
    // it is still painted, greyed.
    if (!m_look.statusBusy)
        m_geometry.actions.append(RowTarget{.rect = m_statusBox, .action = statusAction, .toolTip = {}});
    m_geometry.actions.append(RowTarget{.rect = m_problem,
                                        .action = problemAction,
                                        .toolTip = loc.pick(u"Signaler un incident", u"Report a problem")});
    // Without a cleaner in the team the dropdown still takes a press, which says why it offers
    // none, as its tooltip does.
    if (m_look.assignMode && !m_look.cleanerBusy)
        m_geometry.actions.append(
            RowTarget{.rect = m_check,
                      .action = cleanerAction,
                      .toolTip = m_look.noCleaners ? cleanersMissingText() : QString()});
    // The problem button is also listed as a tip, so its hover tooltip is found apart from its
    // action. The type gets a tip only when its elided text differs from the whole one.
    m_geometry.tips.append(RowTarget{
        .rect = m_problem, .action = {}, .toolTip = loc.pick(u"Signaler un incident", u"Report a problem")});
    if (m_typeShown != typeText())
        m_geometry.tips.append(RowTarget{.rect = m_type, .action = {}, .toolTip = typeText()});
}

// Draws from back to front: the tinted card, the top box, the white block, the dropdowns, the
// problem icon and then the focus rings. save() and restore() hand the painter back unchanged.
// hover is ignored.
void CustomRoomCard::paint(QPainter &painter, std::optional<QPoint> hover) const
{
    Q_UNUSED(hover);
    const UIData::Colors &colors = UIData::colors();
    const QColor color = statusColor();
    const qreal ratio = ratioOf(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is filled with the status colour at 3% opacity and outlined in full colour. The top
    // box below uses 10%.
    roundedFill(painter, QRectF(m_rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, UIData::withOpacity(color, 0.03),
                color);

    roundedFill(painter, QRectF(m_top), 6, UIData::withOpacity(color, 0.1));
    painter.setFont(sizedFont(m_font, 14, QFont::Bold));
    painter.setPen(color);
    painter.drawText(m_number, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(numberText(), Qt::ElideRight, m_number.width()));
    const QColor occupancy = getColor(m_room.occStatus);
    roundedFill(painter, QRectF(m_badge).adjusted(0.5, 0.5, -0.5, -0.5), UIData::radius().small, colors.white,
                occupancy);
    painter.setFont(sizedFont(m_font, 10));
    painter.setPen(occupancy);
    painter.drawText(m_badge, Qt::AlignCenter, occupancyText());
    painter.setFont(sizedFont(m_font, 12, QFont::Bold));
    painter.setPen(colors.black);
    painter.drawText(m_type, Qt::AlignLeft | Qt::AlignVCenter, m_typeShown);
    painter.setFont(sizedFont(m_font, 12));
    painter.drawText(m_floor, Qt::AlignRight | Qt::AlignVCenter, floorText());

    roundedFill(painter, QRectF(m_block), 6, colors.white);
    // The icon is rendered with an empty colour argument, unlike the chevrons, which are rendered
    // in their text colour.
    painter.drawPixmap(m_icon, widgets::renderSvg(iconPath(status()), m_icon.size(), {}, ratio));
    painter.setFont(sizedFont(m_font, 13, QFont::DemiBold));
    painter.setPen(color);
    painter.drawText(m_status, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, statusText());
    if (m_look.assignMode) {
        const bool chosen = m_look.cleaner.has_value();
        // The cleaner text is black only when a cleaner is chosen and no save runs. "Assign to",
        // "No cleaner" and a busy dropdown read grey.
        paintBox(painter, m_check, boxFont(m_font), colors.white, colors.border,
                 chosen && !m_look.cleanerBusy ? colors.black : colors.grey, checkText());
    } else {
        painter.setFont(sizedFont(m_font, 10));
        painter.setPen(colors.grey);
        painter.drawText(m_check, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, checkText());
    }

    // The status dropdown is filled with the status colour and has white text, grey while a change
    // runs.
    paintBox(painter, m_statusBox, boxFont(m_font), color, std::nullopt,
             m_look.statusBusy ? colors.grey : colors.white, statusText());
    painter.drawPixmap(m_problem, widgets::renderSvg(assetImage(u"danger.png"), m_problem.size(), {}, ratio));

    if (m_look.focus) {
        // The focused card wears a ring in the colour of focused borders, and its focused action
        // a second one around it, so that the keyboard's place reads at a glance.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.primary, 3));
        painter.drawRoundedRect(QRectF(m_rect).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
        // Maps the focused action's name to its rectangle. An unknown name gives an empty rect, so
        // only the card's ring is drawn.
        const QRect part = *m_look.focus == statusAction    ? m_statusBox
                           : *m_look.focus == cleanerAction ? m_check
                           : *m_look.focus == problemAction ? m_problem
                                                            : QRect();
        if (!part.isEmpty()) {
            painter.setPen(QPen(colors.primary, 2));
            // The inner ring lies 3px outside the part, with its radius widened by 2 to follow the
            // box's corners.
            painter.drawRoundedRect(QRectF(part).adjusted(-3, -3, 3, 3), boxRadius + 2, boxRadius + 2);
        }
    }
    painter.restore();
}

} // namespace quelmo
