#include "ui/pages/dashboard/dashboard_page.h"

#include "ui/common/custom_main_container.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "ui/pages/dashboard/occupancy_rate_card.h"
#include "ui/pages/dashboard/reservation_cards.h"
#include "ui/pages/dashboard/revenue_card.h"
#include "ui/pages/dashboard/room_availability_card.h"
#include "ui/pages/dashboard/summary_card.h"
#include "ui/pages/reception/reservation_list.h"
#include "state/providers/app_container.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/day_clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelmo {

namespace {

constexpr int gap = 15;
constexpr int addButtonSize = 56;

// A scroll area under `parent` whose content is a column (`column`, on the content widget).
QWidget *scrollingColumn(QVBoxLayout *&column, QWidget *parent)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    QScrollArea *area = plainScrollArea(content, parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QHBoxLayout *pairRow(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

} // namespace

DashboardPage::DashboardPage(DashboardOptions options, QWidget *parent)
    : QWidget(parent)
    , m_filterProvider(
          std::make_unique<ReservationFilterProvider>(ReservationFilter{.limit = 10}, state::AutoDispose))
{
    setObjectName(QStringLiteral("dashboardPage"));
    const state::Container &container = appContainer();
    // A provider is known by its address: a state left by an earlier page at this address starts
    // again from the initial filter. The page then keeps its filter alive as long as it lives.
    container.invalidate(*m_filterProvider);
    container.watch(*m_filterProvider, this, [] {});

    // Each part is made under its parent, from the page down: under the application's style
    // sheet a part given its parent only after it was polished (its construction shows or
    // measures some of its widgets) would be styled again, with all it holds, when placed.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new CustomMainContainer(Qt::Horizontal, std::nullopt, {}, this);
    panel->box()->setSpacing(gap);
    outer->addWidget(panel);

    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;
    panel->box()->addWidget(scrollingColumn(left, panel), 5);
    // The round button floats over the right column's bottom corner: the column's scrolling part
    // ends above it, so that no row of the Tasks card ever lies under it.
    m_rightColumn = new QWidget(panel);
    auto *rightStack = new QVBoxLayout(m_rightColumn);
    rightStack->setContentsMargins(0, 0, 0, 0);
    rightStack->setSpacing(0);
    rightStack->addWidget(scrollingColumn(right, m_rightColumn), 1);
    m_addRoom = new QWidget(m_rightColumn);
    m_addRoom->setFixedHeight(0);
    rightStack->addWidget(m_addRoom);
    panel->box()->addWidget(m_rightColumn, 2);
    // The column is placed by the layouts after the page is resized: the button's room follows it.
    m_rightColumn->installEventFilter(this);

    QWidget *const leftContent = left->parentWidget();
    m_summary = new SummaryCard(leftContent);
    left->addWidget(m_summary);
    m_revenue = new RevenueCard(leftContent);
    m_occupancy = new OccupancyRateCard(UIData::colors().primary, Qt::white, leftContent);
    left->addLayout(pairRow(m_revenue, m_occupancy));
    m_arrivals = new ArrivalsCard(leftContent);
    m_departures = new DeparturesCard(leftContent);
    m_arrivals->setFixedHeight(250);
    m_departures->setFixedHeight(250);
    left->addLayout(pairRow(m_arrivals, m_departures));

    m_listSlot = new QWidget(leftContent);
    m_listSlot->setObjectName(QStringLiteral("reservationListSlot"));
    m_listSlot->setFixedHeight(400);
    auto *slotLayout = new QVBoxLayout(m_listSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(options.reservationList
                              ? options.reservationList(*m_filterProvider)
                              : new ReservationList(false, *m_filterProvider, m_listSlot));
    left->addWidget(m_listSlot);
    left->addStretch(1);

    QWidget *const rightContent = right->parentWidget();
    m_rooms = new RoomAvailabilityCard(rightContent);
    right->addWidget(m_rooms);
    m_tasks = new TasksCard(std::move(options.openTaskForm), rightContent);
    right->addWidget(m_tasks);
    right->addStretch(1);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addReservationButton"));
    m_add->setFixedSize(addButtonSize, addButtonSize);
    m_add->setIcon(plusIcon(30, std::nullopt, 3));
    m_add->setIconSize(QSize(30, 30));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setToolTip(AppLocalizations::of().pick(u"Nouvelle réservation", u"New reservation"));
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(UIData::css(UIData::colors().primary))
                             .arg(addButtonSize / 2)
                             .arg(UIData::css(UIData::colors().primary.darker(110))));
    connect(m_add, &QToolButton::clicked, this, [] {
        // Not awaited; nothing is refreshed when the form closes (the lists follow their tables).
        const QString form = QStringLiteral("/reservation_form");
        if (appRouter().location() != form)
            fireAndForget(appRouter().push(form));
    });
    m_add->raise();

    followDay(this, [this] { refreshDay(); });
}

DashboardPage::~DashboardPage()
{
    // The list refers to the filter provider, a member that goes before the children do.
    delete m_listSlot;
}

void DashboardPage::refreshDay()
{
    m_summary->rebind();
    m_revenue->rebind();
    m_occupancy->rebind();
    m_arrivals->rebind();
    m_departures->rebind();
    m_rooms->rebind();
}

void DashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

bool DashboardPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rightColumn && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::placeAddButton()
{
    // Over the panel's bottom-right corner, clear of its scroll bars.
    const int inset = 25;
    const int top = height() - addButtonSize - inset;
    m_add->move(width() - addButtonSize - inset, top);
    m_add->raise();
    // The right column's scrolling part stops a gap above the button.
    const int columnBottom = m_rightColumn->mapTo(this, QPoint(0, m_rightColumn->height())).y();
    m_addRoom->setFixedHeight(std::max(0, columnBottom - (top - gap)));
}

} // namespace quelmo
