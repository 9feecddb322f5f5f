/*
 * Shows the activity journal: three figure boxes, a header row and a list view. The view's rows
 * come from JournalModel and are painted by JournalDelegate. The constructor watches the
 * unfiltered activities provider and turns each entry into a JournalRow of ready-made localized
 * texts. It then resets the model, while StatusStack switches between spinner, error and list. A
 * second watch counts today's entries and is rebuilt by watchToday, which deletes the previous
 * watch handle first. The header and the delegate share the shares array and cellSpacing, so
 * titles and cells split the width the same way.
 */
#include "app/presentation/desktop/pages/journal/audit_and_logs_page.h"

#include "app/data/models/enums.h"
#include "app/presentation/desktop/common/asset_images.h"
#include "app/presentation/desktop/common/decorated_box.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/pages/hotel_info/status_stack.h"
#include "app/presentation/desktop/pages/journal/user_activity.h"
#include "app/providers/activity_provider.h"
#include "app/providers/app_container.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/day_clock.h"
#include "platform/widgets/svg_icon.h"
#include "utils/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The inset of a row's content inside its rect. Both sizeHint and paint use it, so the height and
// the drawing agree.
constexpr int cellMargin = 10;
constexpr int cellSpacing = 10;
// The three cells' shares of the row: user, action, date.
constexpr int shares[3] = {2, 2, 1};

// The entry's date and time, in the interface language's numeric order.
QString journalDate(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    // A missing or invalid date gives an empty text rather than a malformed one.
    if (!date || !date->isValid())
        return {};
    // The date is shown in local time, day first for the French pattern and month first for the
    // English one.
    return loc.locale().toString(date->toLocalTime(), loc.pick(u"dd/MM/yyyy HH:mm", u"M/d/yyyy HH:mm"));
}

// The x range of each cell inside `row` (the row without its margins).
QList<QRect> cellRects(const QRect &row)
{
    // Example: a row 520 wide starting at x 0 gives free = 520 - 20 = 500 and total = 5. The user
    // cell is 500*2/5 = 200 wide at x 0, the action cell 200 wide at x 210, and the date cell
    // starts at x 420.
    const int total = shares[0] + shares[1] + shares[2];
    const int free = row.width() - 2 * cellSpacing;
    QList<QRect> cells;
    int x = row.left();
    for (int i = 0; i < 3; ++i) {
        // The last cell runs to the row's right edge instead of using its share, so rounding
        // remainders never leave a gap. In the example it is 519 + 1 - 420 = 100 wide.
        const int width = i == 2 ? row.right() + 1 - x : free * shares[i] / total;
        cells.append(QRect(x, row.top(), width, row.height()));
        x += width + cellSpacing;
    }
    return cells;
}

// Paints a journal row: the user's name over the role in grey, the action, the date; the
// separating line under every row but the last.
class JournalDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is two margins, plus one line of the main font, plus the role font's pixel size,
    // plus 6 for the 3-pixel gap and slack. For example, with a 17-pixel main line and 12-pixel
    // role font: 20 + 17 + 12 + 6 = 55. The width is 0, leaving it to the view.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics main(option.font);
        return QSize(0, 2 * cellMargin + main.height() + roleFont(option.font).pixelSize() + 6);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The whole row comes through rowRole, not DisplayRole, which carries only the action.
        const auto row = index.data(JournalModel::rowRole).value<JournalRow>();
        const UIData::Colors &colors = UIData::colors();
        // save and restore keep the font and pen changes below from reaching the view's other
        // painting.
        painter->save();
        const QRect inner = option.rect.adjusted(cellMargin, cellMargin, -cellMargin, -cellMargin);
        const QList<QRect> cells = cellRects(inner);
        const QFontMetrics main(option.font);
        painter->setFont(option.font);
        painter->setPen(colors.black);

        // The name takes one main-font line at the top of the first cell, and the role goes 3
        // pixels below it in the smaller grey font.
        const QRect nameRect(cells[0].left(), inner.top(), cells[0].width(), main.height());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          main.elidedText(row.userName, Qt::ElideRight, nameRect.width()));
        const QFont small = roleFont(option.font);
        const QFontMetrics smallMetrics(small);
        painter->setFont(small);
        painter->setPen(colors.grey);
        const QRect roleRect(cells[0].left(), nameRect.bottom() + 3, cells[0].width(), smallMetrics.height());
        painter->drawText(roleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(row.userRole, Qt::ElideRight, roleRect.width()));

        painter->setFont(option.font);
        painter->setPen(colors.black);
        // Action and date are centred across the full inner height, unlike the stacked name and
        // role.
        for (int i = 1; i < 3; ++i) {
            const QString &text = i == 1 ? row.action : row.date;
            painter->drawText(cells[i], Qt::AlignLeft | Qt::AlignVCenter,
                              main.elidedText(text, Qt::ElideRight, cells[i].width()));
        }
        // The separator is drawn under every row except the last.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(UIData::withOpacity(colors.black, 0.1), 1));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        painter->restore();
    }

private:
    // Takes the font by value, so the caller's font keeps its size.
    static QFont roleFont(QFont font)
    {
        font.setPixelSize(UIData::sizes().small);
        return font;
    }
};

// A figure: the blue square with its icon, then the label over the value.
QWidget *figureBox(const QString &icon, const QString &label, QLabel *value)
{
    const UIData::Colors &colors = UIData::colors();
    auto *box = new DecoratedBox;
    box->setBorder(colors.lightGrey, 1);
    box->setRadius(10);
    box->setPadding(QMargins(10, 10, 10, 10));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *square = new DecoratedBox(box);
    square->setFill(colors.primary);
    square->setRadius(5);
    square->setPadding(QMargins(7, 7, 7, 7));
    auto *squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(square);
    // The icon is rendered at 15×15 for the box's device pixel ratio, so it stays sharp on
    // high-density screens.
    picture->setPixmap(widgets::renderSvg(assetImage(icon), QSize(15, 15), {}, box->devicePixelRatioF()));
    picture->setFixedSize(15, 15);
    squareLayout->addWidget(picture);
    row->addWidget(square, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(label, box);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    value->setParent(box);
    value->setTextFormat(Qt::PlainText);
    setTextStyle(value, {.color = colors.primary, .size = UIData::sizes().large, .weight = QFont::Bold});
    texts->addWidget(value);
    row->addLayout(texts);
    row->addStretch(1);
    return box;
}

// The list header: the three titles at the rows' shares, in blue on the texture.
QWidget *journalHeader(const AppLocalizations &loc)
{
    auto *header = new DecoratedBox;
    header->setObjectName(QStringLiteral("journalHeader"));
    header->setRadius(10);
    header->setPadding(QMargins(10, 10, 10, 10));
    header->setBackgroundImage(assetImage(u"header_texture_primary.png"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(cellSpacing);
    const QString titles[3] = {loc.pick(u"Utilisateur", u"User"), QStringLiteral("Action"),
                               QStringLiteral("Date")};
    for (int i = 0; i < 3; ++i) {
        auto *title = new QLabel(titles[i], header);
        // The Ignored horizontal policy keeps title text widths from bending the split, leaving
        // the stretch factors alone to decide it.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextStyle(title, {.color = UIData::colors().primary, .weight = QFont::Medium});
        row->addWidget(title, shares[i]);
    }
    return header;
}

} // namespace

// An entry without a user leaves name and role empty. The role is translated, and the stored label
// is turned into words by UserActivity::fromTranslate.
JournalRow JournalRow::of(const ActivityModel &entry, const AppLocalizations &loc)
{
    JournalRow row;
    if (entry.user) {
        row.userName = entry.user->name.value_or(QString());
        if (entry.user->role)
            row.userRole = toTranslate(*entry.user->role, loc);
    }
    row.action = UserActivity::fromTranslate(loc, entry.label.value_or(QString()));
    row.date = journalDate(entry.date, loc);
    return row;
}

JournalModel::JournalModel(QObject *parent)
    : QAbstractListModel(parent)
{}

// A full reset: the view drops all rows and asks again. This suits the provider handing over the
// whole list each time.
void JournalModel::setRows(QList<JournalRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    // An index past the end gives an empty QVariant instead of reading out of range.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JournalRow &row = m_rows.at(index.row());
    if (role == rowRole)
        return QVariant::fromValue(row);
    if (role == Qt::DisplayRole)
        return row.action;
    return {};
}

AuditAndLogsPage::AuditAndLogsPage(QWidget *parent)
    : QWidget(parent)
    , m_model(new JournalModel(this))
{
    setObjectName(QStringLiteral("auditAndLogsPage"));
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(loc.pick(u"Journal d'activités", u"Activity journal"), this);
    setTextStyle(title, {.size = UIData::sizes().xLarge, .weight = QFont::Bold});
    column->addWidget(title);
    auto *subtitle = new QLabel(loc.pick(u"Historique complet des actions effectuées sur le système",
                                         u"Full history of actions performed on the system."),
                                this);
    setTextStyle(subtitle, {.color = colors.grey});
    column->addWidget(subtitle);
    column->addSpacing(15);
    column->addWidget(buildFigures());
    column->addSpacing(15);
    column->addWidget(journalHeader(loc));

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("journalList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new JournalDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Every row has the same sizeHint, whatever its index, so the view can measure one row instead
    // of each.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the viewport's fill off and a transparent stylesheet, the page background shows through
    // the list.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // StatusStack owns the list and shows it, a spinner or a message in its place.
    m_stack = new StatusStack(m_list, this);
    column->addWidget(m_stack, 1);

    const state::Container &container = appContainer();
    auto *all = container.watch(activitiesProvider(std::nullopt), this,
                                [this](const auto &entries) { showEntries(entries); });
    // Paints the current state at once; the watch callback handles later changes.
    showEntries(all->value());
    watchToday();
    // followDay is given watchToday as its callback, so the today filter is rebuilt with the new
    // day's bounds.
    followDay(this, [this] { watchToday(); });
}

void AuditAndLogsPage::watchToday()
{
    // Deleting the old watch object stops its callbacks before the new one is made. On the first
    // call the pointer is null, and deleting null does nothing.
    delete m_todayWatch;
    // Today from 00:00 to the next midnight.
    const ActivityFilter todayFilter{.from = today(0), .to = today(24)};
    auto *todays = appContainer().watch(activitiesProvider(todayFilter), this,
                                        [this](const auto &entries) { showTodayCount(entries); });
    m_todayWatch = todays;
    showTodayCount(todays->value());
}

QWidget *AuditAndLogsPage::buildFigures()
{
    const AppLocalizations &loc = AppLocalizations::of();
    m_actionsToday = new QLabel;
    m_actionsToday->setObjectName(QStringLiteral("actionsToday"));
    // The active-user figure is fixed text. The backup figure is the time the page was built and
    // is never updated.
    m_activeUsers = new QLabel(QStringLiteral("01"));
    m_lastBackup = new QLabel(formatDateTime(currentDateTime()));
    auto *figures = new QWidget(this);
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    row->addWidget(figureBox(QStringLiteral("check.png"), loc.pick(u"Actions aujourd'hui", u"Actions today"),
                             m_actionsToday),
                   1);
    row->addWidget(figureBox(QStringLiteral("user_profile.png"),
                             loc.pick(u"Utilisateurs actifs", u"Active users"), m_activeUsers),
                   1);
    row->addWidget(figureBox(QStringLiteral("refresh.png"), loc.pick(u"Dernière sauvegarde", u"Last backup"),
                             m_lastBackup),
                   1);
    return figures;
}

void AuditAndLogsPage::showEntries(const state::AsyncValue<QList<ActivityModel>> &entries)
{
    // When showState returns false, the model keeps its previous rows.
    if (!m_stack->showState(entries))
        return;
    const AppLocalizations &loc = AppLocalizations::of();
    QList<JournalRow> rows;
    // Reserving up front avoids regrowing the list while the entries are converted.
    rows.reserve(entries.value().size());
    for (const ActivityModel &entry : entries.value())
        rows.append(JournalRow::of(entry, loc));
    m_model->setRows(std::move(rows));
    m_stack->showContent();
}

void AuditAndLogsPage::showTodayCount(const state::AsyncValue<QList<ActivityModel>> &entries)
{
    // While the count is unknown (loading, or the read failed) the figure shows a dash.
    if (entries.hasValue() && !entries.hasError())
        m_actionsToday->setText(formatNumber(QString::number(entries.value().size())));
    else
        m_actionsToday->setText(QStringLiteral("-"));
}

QString AuditAndLogsPage::actionsTodayText() const
{
    return m_actionsToday->text();
}

QString AuditAndLogsPage::activeUsersText() const
{
    return m_activeUsers->text();
}

QString AuditAndLogsPage::lastBackupText() const
{
    return m_lastBackup->text();
}

bool AuditAndLogsPage::isLoading() const
{
    return m_stack->isLoading();
}

QString AuditAndLogsPage::errorText() const
{
    return m_stack->message();
}

} // namespace quelmo
