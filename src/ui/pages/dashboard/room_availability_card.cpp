/*
 * Draws the room availability card: a total row, a striped bar and a three-entry legend, all
 * filled from tonight's room counts. CustomStackedBar paints each count as that many 3 px stripes
 * (2 px of colour, then 1 px of white), with the stripe counts taken from its values and its
 * current width. The card's rebind watches roomCountsProvider for tonight, and each change
 * refreshes the total, which goes through a watched section, and the bar and legend, which fall
 * back to zeros. The bar's colours, the legend's colours and the order of the counts are all
 * occupied, reserved, free.
 */
#include "ui/pages/dashboard/room_availability_card.h"

#include "ui/common/custom_container.h"
#include "ui/common/busy_button.h"
#include "ui/common/decorated_box.h"
#include "ui/common/text_style.h"
#include "ui/common/wrapped_label.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quelmo {

namespace {

constexpr int stripeWidth = 3;

QColor reservedColor()
{
    return UIData::colors().highlight;
}

// One of the counts of roomCountsProvider (0 while they load or failed).
int countAt(const state::AsyncValue<QList<qint64>> &counts, RoomCount which)
{
    // Turns a missing count into 0.
    return int(roomCountOf(counts, which).value_or(0));
}

QWidget *legendEntry(const QColor &color, QLabel *text)
{
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *square = new DecoratedBox;
    square->setFixedSize(10, 10);
    square->setFill(color);
    square->setRadius(2);
    row->addWidget(square);
    // Plain text keeps the counts and words from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    setTextStyle(text, {.color = UIData::colors().grey, .size = 12});
    row->addWidget(text);
    return entry;
}

} // namespace

CustomStackedBar::CustomStackedBar(QList<int> values, QList<QColor> colors, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_colors(std::move(colors))
{
    // The width follows the card; the card fixes the height at 60.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomStackedBar::setValues(const QList<int> &values)
{
    // Equal values skip the repaint.
    if (values == m_values)
        return;
    m_values = values;
    update();
}

QList<int> CustomStackedBar::stripes() const
{
    // Recomputed from the current width on each call, so a resize can change the counts.
    return stripeCounts(m_values, width());
}

void CustomStackedBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QList<int> counts = stripes();
    int x = 0;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        // Any set beyond the given colours is drawn in the border colour.
        const QColor color = i < m_colors.size() ? m_colors.at(i) : UIData::colors().border;
        // For example counts {2, 1} put first-colour stripes at x 0 and 3 and a second-colour
        // stripe at x 6.
        for (int stripe = 0; stripe < counts.at(i); ++stripe, x += stripeWidth) {
            painter.fillRect(QRect(x, 0, 2, height()), color);
            painter.fillRect(QRect(x + 2, 0, 1, height()), Qt::white);
        }
    }
}

RoomAvailabilityCard::RoomAvailabilityCard(QWidget *parent)
    : CardFrame(std::nullopt, parent)
{
    setObjectName(QStringLiteral("roomAvailabilityCard"));
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // Each part is made under the card, where it shows, so that it is styled once.
    header->addWidget(
        cardTitle(loc.pick(u"Disponibilité des chambres", u"Room availability"), QFont::Bold, card()), 1);
    // "See" leads nowhere yet.
    header->addWidget(textButton(loc.pick(u"Voir", u"See"), colors.grey, card()));
    column()->addLayout(header);
    column()->addSpacing(10);

    // The label and the count side by side; the whole row gives way to the spinner or to the
    // failure's sentence, which takes the card's width and as many lines as it needs.
    m_totalSection = new WatchedSection(card());
    QWidget *const totalRowWidget = m_totalSection->content();
    auto *totalRow = new QHBoxLayout(totalRowWidget);
    totalRow->setContentsMargins(0, 0, 0, 0);
    auto *totalLabel =
        new WrappedLabel(loc.pick(u"Nombre total de chambres", u"Total number of rooms"), totalRowWidget);
    setTextStyle(totalLabel, {.color = colors.grey});
    totalRow->addWidget(totalLabel, 1);
    m_total = new QLabel(totalRowWidget);
    m_total->setTextFormat(Qt::PlainText);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextStyle(m_total, {.color = colors.primary, .size = 18, .weight = QFont::Bold});
    totalRow->addWidget(m_total);
    // A fixed 40 px floor keeps the row's height steady while the spinner or an error shows.
    m_totalSection->setMinimumHeight(40);
    m_totalSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    addWidget(m_totalSection);
    column()->addSpacing(5);

    // Starts at zeros until refreshCounts sets occupied, reserved and free in this order.
    m_bar = new CustomStackedBar({0, 0, 0}, {colors.primary, reservedColor(), colors.border});
    m_bar->setFixedHeight(60);
    addWidget(m_bar);
    column()->addSpacing(10);

    auto *legend = new QWidget;
    auto *flow = new widgets::FlowLayout(legend, 10, 5);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<QColor> legendColors{colors.primary, reservedColor(), colors.border};
    // The labels start empty; refreshCounts fills them by index, so m_legend's three entries must
    // keep this order.
    for (const QColor &color : legendColors) {
        auto *text = new QLabel;
        m_legend.append(text);
        flow->addWidget(legendEntry(color, text));
    }
    addWidget(legend);
    rebind();
}

void RoomAvailabilityCard::rebind()
{
    // The same owner-swap pattern as the stays cards: the old watch owner is deleted, and
    // tonight's period is read again.
    delete m_watches;
    m_watches = new QObject(this);
    m_today = roomsTonight();
    const state::Container &container = appContainer();
    // The counts alone, by SQL: no room is read into memory for a number.
    container.watch(roomCountsProvider(m_today), m_watches, [this] {
        refreshTotal();
        refreshCounts();
    });
    refreshTotal();
    refreshCounts();
}

QString RoomAvailabilityCard::totalText() const
{
    return m_total->text();
}

QStringList RoomAvailabilityCard::legendTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_legend)
        texts.append(label->text());
    return texts;
}

void RoomAvailabilityCard::refreshTotal()
{
    m_totalSection->show(appContainer().read(roomCountsProvider(m_today)),
                         [this](const QList<qint64> &counts) {
                             // QList::value returns 0 when the list is too short for the index.
                             m_total->setText(QString::number(counts.value(qsizetype(RoomCount::all))));
                         });
}

void RoomAvailabilityCard::refreshCounts()
{
    const state::Container &container = appContainer();
    const auto figures = container.read(roomCountsProvider(m_today));
    // Unlike the total, these fall back to 0 while the counts load or have failed, so the bar and
    // legend show zeros then.
    const int occupiedCount = countAt(figures, RoomCount::occupied);
    const int reservedCount = countAt(figures, RoomCount::reserved);
    const int availableCount = countAt(figures, RoomCount::free);
    m_bar->setValues({occupiedCount, reservedCount, availableCount});

    const AppLocalizations &loc = AppLocalizations::of();
    const QStringList labels{loc.pick(u"Occupé", u"Occupied"), loc.pick(u"Réservé", u"Reserved"),
                             loc.pick(u"Disponible", u"Available")};
    const QList<int> counts{occupiedCount, reservedCount, availableCount};
    // Relies on m_legend, labels and counts each holding three entries.
    for (qsizetype i = 0; i < m_legend.size(); ++i)
        m_legend.at(i)->setText(QString::number(counts.at(i)) + QLatin1Char(' ') + labels.at(i));
}

} // namespace quelmo
