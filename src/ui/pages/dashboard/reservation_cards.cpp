#include "ui/pages/dashboard/reservation_cards.h"

#include "data/models/enums.h"
#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_line.h"
#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {

QWidget *stayBadge(const QString &text)
{
    const QColor blue = UIData::colors().primary;
    return customBadge(
        {.label = text, .backColor = UIData::withOpacity(blue, 0.1), .foreColor = blue, .textSize = 10});
}

TodayStaysCard::TodayStaysCard(Kind kind, QWidget *parent)
    : CardFrame(std::nullopt, parent)
    , m_kind(kind)
    , m_empty(new QLabel)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const bool arrivals = kind == Kind::arrivals;
    setObjectName(arrivals ? QStringLiteral("arrivalsCard") : QStringLiteral("departuresCard"));

    auto *band = new DecoratedBox;
    band->setFill(UIData::withOpacity(colors.primary, 0.1));
    band->setRadius(10);
    band->setPadding(QMargins(8, 0, 8, 0));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    auto *title =
        new QLabel(arrivals ? loc.pick(u"Arrivées", u"Arrivals") : loc.pick(u"Départs", u"Departures"));
    setTextStyle(title, {.color = colors.primary});
    bandRow->addWidget(title, 1);
    // "See all" leads nowhere yet.
    bandRow->addWidget(textButton(loc.pick(u"Voir tout", u"See all"), colors.primary));
    addWidget(band);
    column()->addSpacing(15);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto *rowsWidget = new QWidget;
    m_rows = new QVBoxLayout(rowsWidget);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_list = plainScrollArea(rowsWidget);
    contentColumn->addWidget(m_list, 1);
    m_empty->setText(arrivals
                         ? loc.pick(u"Aucune arrivée prévue aujourd'hui", u"No check-in scheduled today")
                         : loc.pick(u"Aucun départ prévu aujourd'hui", u"No check-out scheduled today"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    contentColumn->addWidget(m_empty, 1);
    m_section = new WatchedSection(content);
    addWidget(m_section, 1);
    rebind();
}

void TodayStaysCard::rebind()
{
    delete m_watches;
    m_watches = new QObject(this);
    m_filter = m_kind == Kind::arrivals ? ReservationFilter{.checkin = today()}
                                        : ReservationFilter{.checkout = today()};
    appContainer().watch(reservationsProvider(m_filter), m_watches, [this] { refresh(); });
    refresh();
}

QList<QStringList> TodayStaysCard::rowTexts() const
{
    return quelmo::rowTexts(m_rows, QStringLiteral("stayRow"));
}

void TodayStaysCard::refresh()
{
    m_section->show(appContainer().read(reservationsProvider(m_filter)),
                    [this](const QList<ReservationModel> &list) {
                        clearRows(m_rows);
                        for (qsizetype i = 0; i < list.size(); ++i) {
                            if (i > 0) {
                                m_rows->addSpacing(10);
                                m_rows->addWidget(new CustomLine);
                                m_rows->addSpacing(10);
                            }
                            m_rows->addWidget(buildRow(list.at(i)));
                        }
                        m_rows->addStretch(1);
                        m_empty->setVisible(list.isEmpty());
                        m_list->setVisible(!list.isEmpty());
                    });
}

QWidget *TodayStaysCard::buildRow(const ReservationModel &reservation) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    const bool arrival = m_kind == Kind::arrivals;
    const QString name = reservation.client ? reservation.client->name.value_or(QString()) : QString();

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("stayRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new UserAvatar({.size = 40, .name = name}), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *guest = new ElidedLabel(name);
    setTextStyle(guest, {.weight = QFont::Medium});
    texts->addWidget(guest);
    const QString expected = arrival ? loc.pick(u"Arrivée prévue", u"Expected arrival")
                                     : loc.pick(u"Départ prévu", u"Expected departure");
    auto *when = new ElidedLabel(expected + QStringLiteral(": ") +
                                 formatDateTime(arrival ? reservation.checkIn : reservation.checkOut));
    setTextStyle(when, {.color = UIData::colors().grey, .size = 12});
    texts->addWidget(when);
    line->addLayout(texts);

    auto *badges = new QWidget;
    auto *flow = new widgets::FlowLayout(badges, 8, 5);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString number = reservation.room ? reservation.room->number.value_or(QString()) : QString();
    flow->addWidget(stayBadge(QStringLiteral("N° ") + number));
    if (arrival) {
        const qint64 nights = reservation.getNights().value_or(0);
        flow->addWidget(
            stayBadge(QString::number(nights) + QLatin1Char(' ') + loc.pick(u"Nuits", u"Nights")));
    } else {
        const PaymentStatus status = reservation.paymentStatus.value_or(PaymentStatus::pending);
        const QColor color = toColor(status);
        flow->addWidget(customBadge({.label = toTranslate(status, loc),
                                     .backColor = UIData::withOpacity(color, 0.1),
                                     .foreColor = color}));
    }
    badges->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(badges, 1);

    // The arrow leads nowhere yet.
    auto *arrow = new QToolButton;
    arrow->setAutoRaise(true);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setIcon(QIcon(widgets::renderSvg(assetImage(u"arrow_forward.png"), QSize(7, 0), {}, 2.0)));
    arrow->setIconSize(QSize(7, 12));
    line->addWidget(arrow, 0, Qt::AlignVCenter);
    return row;
}

} // namespace quelmo
