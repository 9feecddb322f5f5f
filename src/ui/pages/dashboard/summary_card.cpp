/*
 * Builds the dashboard's blue welcome banner: a greeting, today's date, four figure tiles and a
 * hidden line for read failures. rebind() deletes the object that owns the previous watches, then
 * watches five providers for today's periods. Any change to them calls refresh(), which reads
 * every figure again through cards(), pushes each CardData into the tile at the same index and
 * shows the first failure under the tiles. paintEvent draws two side pictures clipped to the
 * rounded box.
 */
#include "ui/pages/dashboard/summary_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/dashboard_card.h"
#include "ui/common/text_style.h"
#include "ui/common/wrapped_label.h"
#include "ui/pages/dashboard/dashboard_series.h"
#include "state/providers/app_container.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/ex_to_string.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// Pixel height of both side pictures in paintEvent; they are centred vertically on the box.
constexpr int decorationHeight = 230;

// Built anew from today() at each call, so a filter made after midnight names the new day.
ReservationFilter arrivalsToday()
{
    return ReservationFilter{.checkin = today()};
}

ReservationFilter departuresToday()
{
    return ReservationFilter{.checkout = today()};
}

// Why a figure could not be read, in the interface's language; nothing while it has not failed.
template<class T>
std::optional<QString> failureOf(const state::AsyncValue<T> &value)
{
    // Only an error yields a reason; a value still loading gives nullopt, like a success.
    if (!value.hasError())
        return std::nullopt;
    return exToString(AppLocalizations::of(), value.error());
}

// The stays of a list as text; absent while there is no list.
std::optional<QString> countOf(const state::AsyncValue<QList<ReservationModel>> &value)
{
    // A missing list (not read yet) and a list carrying an error both give nullopt; three stays
    // read without error give "3".
    const QList<ReservationModel> *list = value.valueOrNull();
    if (!list || value.hasError())
        return std::nullopt;
    return QString::number(list->size());
}

} // namespace

SummaryCard::SummaryCard(QWidget *parent)
    : DecoratedBox(parent)
    , m_date(new QLabel)
{
    setObjectName(QStringLiteral("summaryCard"));
    const AppLocalizations &loc = AppLocalizations::of();
    setFill(UIData::colors().primary);
    setRadius(10);
    setPadding(QMargins(15, 15, 15, 15));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *greeting = new QLabel(loc.pick(u"Bienvenue", u"Welcome") + QStringLiteral(", ") +
                                loc.pick(u"Réception", u"Reception"));
    setTextStyle(greeting, {.color = Qt::white, .size = 20, .weight = QFont::Bold});
    column->addWidget(greeting);
    setTextStyle(m_date, {.color = Qt::white, .size = 12, .weight = QFont::Light});
    column->addWidget(m_date);
    column->addSpacing(20);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Four entries make four tiles, and only the first gets the stars background; refresh matches
    // them by index to the four CardData from cards().
    const QList<std::optional<QString>> backgrounds{QStringLiteral("stars.png"), std::nullopt, std::nullopt,
                                                    std::nullopt};
    for (const std::optional<QString> &background : backgrounds) {
        // Each tile starts with an empty CardData until the first refresh fills it.
        DashboardCard *tile = dashboardCard(background, CardData{});
        m_tiles.append(tile);
        tiles->addWidget(tile);
    }
    column->addLayout(tiles);
    // What a tile showing a dash means: its figure could not be read, and why.
    m_problem = new WrappedLabel;
    m_problem->setObjectName(QStringLiteral("summaryProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    setTextStyle(m_problem, {.color = Qt::white, .size = UIData::sizes().small});
    m_problem->hide();
    column->addSpacing(5);
    column->addWidget(m_problem);
    // Called last, so refresh finds the date label, the tiles and m_problem already built.
    rebind();
}

void SummaryCard::rebind()
{
    // Every watch is registered under m_watches, so deleting it drops the previous day's callbacks
    // before new ones are added; on the first call it is still null.
    delete m_watches;
    m_watches = new QObject(this);
    // Today from 00:00 to tomorrow 00:00 (payments are counted up to, not at, the end), and the
    // rooms over tonight: calendar days, whatever daylight saving does. The rooms are counted by
    // SQL, in the query the availability card shares: none is read for a number.
    m_takings = Period{.from = today(0), .to = today(24)};
    m_rooms = roomsTonight();
    const state::Container &container = appContainer();
    // One callback for all five providers: any change recomputes all four tiles together.
    const auto onChange = [this] { refresh(); };
    container.watch(totalRevenusProvider(m_takings), m_watches, onChange);
    container.watch(revenueTotalProvider(m_takings), m_watches, onChange);
    // Today's arrivals and departures are counted on the lists the day's cards show, read once.
    container.watch(dayStaysProvider(arrivalsToday()), m_watches, onChange);
    container.watch(dayStaysProvider(departuresToday()), m_watches, onChange);
    container.watch(roomCountsProvider(m_rooms), m_watches, onChange);
    // Fills the tiles at once rather than waiting for the first change.
    refresh();
}

QList<CardData> SummaryCard::cards() const
{
    const AppLocalizations &loc = AppLocalizations::of();
    const state::Container &container = appContainer();
    // The takings figure comes from totalRevenusProvider, while the takings tile's error is read
    // from revenueTotalProvider over the same period.
    const double takings = container.read(totalRevenusProvider(m_takings));
    const auto arrivals = container.read(dayStaysProvider(arrivalsToday()));
    const auto departures = container.read(dayStaysProvider(departuresToday()));
    const auto rooms = container.read(roomCountsProvider(m_rooms));
    // Gives nullopt when the rooms result has no free count, so the tile gets no value.
    const std::optional<qint64> freeRooms = roomCountOf(rooms, RoomCount::free);
    return {
        CardData{.icon = QStringLiteral("daily_revenue.png"),
                 .title = loc.pick(u"Recette du jour", u"Today's takings"),
                 .value = fcfaText(takings),
                 .flex = 28,
                 .error = failureOf(container.read(revenueTotalProvider(m_takings)))},
        CardData{.icon = QStringLiteral("arrival.png"),
                 .title = loc.pick(u"Arrivées", u"Arrivals"),
                 .value = countOf(arrivals),
                 .flex = 24,
                 .error = failureOf(arrivals)},
        CardData{.icon = QStringLiteral("departure.png"),
                 .title = loc.pick(u"Départ", u"Departure"),
                 .value = countOf(departures),
                 .flex = 24,
                 .error = failureOf(departures)},
        CardData{.icon = QStringLiteral("available_room.png"),
                 .title = loc.pick(u"Chambres disponibles", u"Available rooms"),
                 .value = freeRooms ? std::optional(QString::number(*freeRooms)) : std::nullopt,
                 .flex = 24,
                 .error = failureOf(rooms)},
    };
}

QString SummaryCard::dateText() const
{
    return m_date->text();
}

void SummaryCard::refresh()
{
    // The date is rewritten on every refresh from the clock at that moment.
    m_date->setText(formatDateTime(currentDateTime(), true, u"dddd, dd MMMM yyyy"));
    const QList<CardData> data = cards();
    std::optional<QString> problem;
    // Bounded by both sizes, so a different number of tiles and cards never indexes past either
    // list.
    for (qsizetype i = 0; i < data.size() && i < m_tiles.size(); ++i) {
        m_tiles.at(i)->setData(data.at(i));
        // Only the first failing tile's reason is kept: if arrivals and rooms both fail, the line
        // shows the arrivals reason.
        if (!problem && data.at(i).error)
            problem = data.at(i).error;
    }
    const AppLocalizations &loc = AppLocalizations::of();
    m_problem->setText(problem ? loc.pick(u"Les chiffres du jour n'ont pas pu être lus : ",
                                          u"Today's figures could not be read: ") +
                                     *problem
                               : QString());
    // Hidden when nothing failed, which makes problemText() return an empty string.
    m_problem->setVisible(problem.has_value());
}

QString SummaryCard::problemText() const
{
    // isVisibleTo(this) checks the label against the card, so the text is still reported while the
    // card itself is hidden, and a hidden label's old text is ignored.
    return m_problem->isVisibleTo(this) ? m_problem->text() : QString();
}

void SummaryCard::paintEvent(QPaintEvent *event)
{
    DecoratedBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip to the rounded box keeps the side pictures inside its corners.
    const QRectF box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, radius(), radius());
    painter.setClipPath(shape);
    const qreal ratio = devicePixelRatioF();
    const QPixmap left =
        widgets::renderSvg(assetImage(u"vector_1.png"), QSize(0, decorationHeight), {}, ratio);
    const QPixmap right =
        widgets::renderSvg(assetImage(u"vector_2.png"), QSize(0, decorationHeight), {}, ratio);
    const qreal top = box.center().y() - decorationHeight / 2.0;
    painter.drawPixmap(QPointF(box.left(), top), left);
    // The pixmap is in device pixels, so dividing by its ratio gives the logical width: 200 px at
    // ratio 2 puts the picture 100 units left of the box's right edge.
    painter.drawPixmap(QPointF(box.right() - right.width() / right.devicePixelRatio(), top), right);
}

} // namespace quelmo
