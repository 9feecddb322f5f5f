/*
 * Builds today's arrivals or departures card: a tinted title band with a "See all" button, then a
 * watched section that holds either a painted row view or a centred empty sentence. Rows come from
 * a RecordRows model that turns each reservation into four cells through cellsOf. The view calls
 * layoutStay to place those cells and to paint the avatar and the arrow. rebind builds a check-in
 * or check-out filter for today, watches the day's stays for it and calls refresh. refresh hands
 * the value to the section and the model, and swaps between the rows and the empty sentence.
 */
#include "ui/pages/dashboard/reservation_cards.h"

#include "data/models/enums.h"
#include "ui/common/custom_container.h"
#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/busy_button.h"
#include "ui/common/decorated_box.h"
#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "ui/common/text_style.h"
#include "ui/common/user_avatar.h"
#include "ui/common/wrapped_label.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quelmo {

namespace {

// The avatar disc's side in pixels, which also sets the first column's minimum width and the row
// height.
constexpr int avatarSize = 40;
// A row: the avatar's height, with 10 px above and below the thin line between two rows.
constexpr int rowPadding = 10;

// The small blue badge of the rows ("N° 101", "3 Nights").
CellBadge stayBadge(const QString &text)
{
    const QColor blue = UIData::colors().primary;
    return {.label = text,
            .foreColor = blue,
            .backColor = UIData::withOpacity(blue, 0.1),
            .border = true,
            .textSize = 10};
}

RowStyle stayRows()
{
    RowStyle style;
    // The avatar, the guest's texts, the badges (onto a second line when narrow), the arrow.
    style.columns = {{.share = 0, .minimumWidth = avatarSize},
                     {.share = 3, .minimumWidth = 0},
                     {.share = 2, .minimumWidth = 0},
                     {.share = 0, .minimumWidth = 12}};
    style.padding = QMargins(0, rowPadding, 0, rowPadding);
    // 40 + 2 × 10 + 1 = 61 px for each row.
    style.height = avatarSize + 2 * rowPadding + 1;
    return style;
}

// The guest's initials on a blue disc, or the person icon on grey without a name (UserAvatar's
// default look).
void paintAvatar(QPainter &painter, const QRect &cell, const QString &name, const QFont &base)
{
    const UIData::Colors &colors = UIData::colors();
    // The disc sits at the cell's left edge and is centred vertically; a 61 px cell puts its top
    // 10 px down.
    const QRect disc(cell.left(), cell.top() + (cell.height() - avatarSize) / 2, avatarSize, avatarSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QString initials = UserAvatar::initialsOf(name);
    // A guest with no name gets the grey disc and person icon; the initials are used only in the
    // other branch.
    if (name.isEmpty()) {
        painter.setBrush(UIData::withOpacity(colors.grey, 0.2));
        painter.drawEllipse(disc);
        // The 30 px icon, drawn 5 px in from the disc's corner, is centred in the 40 px disc.
        const int side = avatarSize - 10;
        // The device's pixel ratio keeps the icon sharp on high-density screens; 1.0 is used when
        // the painter has no device.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = widgets::renderSvg(QStringLiteral(":/assets/images/icons/person.svg"),
                                                QSize(side, side), colors.primary, ratio);
        painter.drawPixmap(disc.left() + 5, disc.top() + 5, icon);
    } else {
        painter.setBrush(colors.primary);
        painter.drawEllipse(disc);
        // The initials are drawn at lround(40 / 3.0) = 13 px.
        painter.setFont(sizedFont(base, int(std::lround(avatarSize / 3.0)), QFont::Medium));
        painter.setPen(colors.white);
        painter.drawText(disc, Qt::AlignCenter, initials);
    }
    painter.restore();
}

} // namespace

TodayStaysCard::TodayStaysCard(Kind kind, QWidget *parent)
    : CardFrame(std::nullopt, parent)
    , m_kind(kind)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const bool arrivals = kind == Kind::arrivals;
    setObjectName(arrivals ? QStringLiteral("arrivalsCard") : QStringLiteral("departuresCard"));

    // Each part is made under the card, where it shows, so that it is styled once.
    auto *band = new DecoratedBox(card());
    band->setFill(UIData::withOpacity(colors.primary, 0.1));
    band->setRadius(10);
    band->setPadding(QMargins(8, 0, 8, 0));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    auto *title =
        new QLabel(arrivals ? loc.pick(u"Arrivées", u"Arrivals") : loc.pick(u"Départs", u"Departures"), band);
    setTextStyle(title, {.color = colors.primary});
    bandRow->addWidget(title, 1);
    // "See all" leads nowhere yet.
    bandRow->addWidget(textButton(loc.pick(u"Voir tout", u"See all"), colors.primary, band));
    addWidget(band);
    column()->addSpacing(15);

    m_section = new WatchedSection(card());
    QWidget *const content = m_section->content();
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // The model calls back into cellsOf, so it needs m_view, which is created on the next line,
    // before any row is read.
    m_stays = new RecordRows<ReservationModel>(
        [this](const ReservationModel &reservation) { return cellsOf(reservation); }, this);
    m_view = new RecordView(stayRows(), content);
    m_view->setModel(m_stays);
    // The layout callback is given a null painter when only geometry is needed; layoutStay paints
    // nothing then.
    m_view->setRecordLayout(
        [this](QPainter *painter, const QRect &rect, int row, std::optional<QPoint> hover) {
            return layoutStay(painter, rect, row, hover);
        });
    contentColumn->addWidget(m_view, 1);
    m_empty = new WrappedLabel({}, content);
    m_empty->setText(arrivals ? loc.pick(u"Aucune arrivée prévue aujourd'hui", u"No check-in scheduled today")
                              : loc.pick(u"Aucun départ prévu aujourd'hui", u"No check-out scheduled today"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    // The rows and the empty sentence share the column with equal stretch; refresh shows only one
    // of them.
    contentColumn->addWidget(m_empty, 1);
    addWidget(m_section, 1);
    rebind();
}

void TodayStaysCard::rebind()
{
    // Each rebind gives the watch a new owner object and deletes the old one, which is null on the
    // first call, where delete does nothing.
    delete m_watches;
    m_watches = new QObject(this);
    // today() is read again on each rebind, so the filter moves to the new day when rebind is
    // called after midnight.
    m_filter = m_kind == Kind::arrivals ? ReservationFilter{.checkin = today()}
                                        : ReservationFilter{.checkout = today()};
    // The day's stays as the rows show them: no payment or booked extra is read for them.
    appContainer().watch(dayStaysProvider(m_filter), m_watches, [this] { refresh(); });
    refresh();
}

QList<QStringList> TodayStaysCard::rowTexts() const
{
    QList<QStringList> rows;
    // Flattens each row's cells into their non-empty words, so the avatar and arrow cells add
    // nothing.
    for (int row = 0; row < m_stays->rowCount(); ++row) {
        QStringList texts;
        for (const Cell &cell : m_stays->cells(row))
            for (const QString &word : cell.words())
                if (!word.isEmpty())
                    texts.append(word);
        rows.append(texts);
    }
    return rows;
}

void TodayStaysCard::refresh()
{
    const state::AsyncValue<QList<ReservationModel>> value = appContainer().read(dayStaysProvider(m_filter));
    // Inside the section's data callback the model gets the whole value, and the empty sentence
    // shows only when the list is empty.
    m_section->show(value, [&](const QList<ReservationModel> &list) {
        m_stays->show(value);
        m_empty->setVisible(list.isEmpty());
        m_view->setVisible(!list.isEmpty());
    });
}

RowCells TodayStaysCard::cellsOf(const ReservationModel &reservation) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    const bool arrival = m_kind == Kind::arrivals;
    // A missing client or name gives an empty name, which paintAvatar draws as the person icon.
    const QString name = reservation.client ? reservation.client->name.value_or(QString()) : QString();
    const QString expected = arrival ? loc.pick(u"Arrivée prévue", u"Expected arrival")
                                     : loc.pick(u"Départ prévu", u"Expected departure");
    // The name takes the view's own font pixel size so that it matches the row text; the time line
    // is fixed at 12 px.
    const int textSize = QFontInfo(m_view->font()).pixelSize();
    Cell texts{.texts = {{.text = name, .size = textSize, .weight = QFont::Medium},
                         {.text = expected + QStringLiteral(": ") +
                                  formatDateTime(arrival ? reservation.checkIn : reservation.checkOut),
                          .color = UIData::colors().grey,
                          .size = 12}}};
    const QString number = reservation.room ? reservation.room->number.value_or(QString()) : QString();
    Cell badges{.badges = {stayBadge(QStringLiteral("N° ") + number)}};
    if (arrival) {
        // A stay with no night count shows "0 Nights".
        const qint64 nights = reservation.getNights().value_or(0);
        badges.badges.append(
            stayBadge(QString::number(nights) + QLatin1Char(' ') + loc.pick(u"Nuits", u"Nights")));
    } else {
        // A missing payment status is shown as pending.
        const PaymentStatus status = reservation.paymentStatus.value_or(PaymentStatus::pending);
        const QColor color = toColor(status);
        badges.badges.append({.label = toTranslate(status, loc),
                              .foreColor = color,
                              .backColor = UIData::withOpacity(color, 0.1),
                              .border = true});
    }
    // The avatar's cell holds nothing to read (it is painted from the guest's name); the arrow
    // leads nowhere yet.
    return {Cell{}, texts, badges, Cell{}};
}

RowGeometry TodayStaysCard::layoutStay(QPainter *painter, const QRect &rect, int row,
                                       std::optional<QPoint> hover) const
{
    // A row that has no reservation gets an empty geometry.
    const ReservationModel *reservation = m_stays->at(row);
    if (!reservation)
        return {};
    const RowCells cells = cellsOf(*reservation);
    RowGeometry geometry = layoutRow(painter, rect, cells, m_view->rowStyle(), m_view->font(), hover);
    // Guards the use of cells[0] and cells[3] below.
    if (geometry.cells.size() < 4)
        return geometry;
    const QRect arrowCell = geometry.cells[3];
    // The 7 × 12 arrow is left-aligned in the last cell and centred vertically; a 61 px cell puts
    // it 24 px down.
    const QRect arrow(arrowCell.left(), arrowCell.top() + (arrowCell.height() - 12) / 2, 7, 12);
    geometry.actions.append(
        {.rect = arrow.adjusted(-4, -4, 4, 4), .action = QStringLiteral("open"), .toolTip = {}});
    // Without a painter only the geometry and the action are returned.
    if (painter) {
        const QString name = reservation->client ? reservation->client->name.value_or(QString()) : QString();
        paintAvatar(*painter, geometry.cells[0], name, m_view->font());
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(arrow.topLeft(),
                            widgets::renderSvg(assetImage(u"arrow_forward.png"), QSize(7, 0), {}, ratio));
    }
    return geometry;
}

} // namespace quelmo
