/*
 * The activity journal page: a title, three figure boxes and a table of activity entries. The
 * table follows every activity page through RecordRows, whose cells journalCells builds on any
 * thread. Those cells are made from a JournalRow, the same row form that rows() returns. The
 * actions-today figure comes from a count watch over today's span, and watchToday replaces that
 * watch whenever the day changes. Until the count has a value without an error, it shows a dash.
 */
#include "ui/pages/journal/audit_and_logs_page.h"

#include "data/models/enums.h"
#include "ui/common/asset_images.h"
#include "ui/common/decorated_box.h"
#include "ui/common/text_style.h"
#include "ui/common/record_table.h"
#include "ui/pages/journal/user_activity.h"
#include "state/providers/activity_provider.h"
#include "state/providers/app_container.h"
#include "state/providers/list_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"
#include "platform/clock.h"
#include "platform/day_clock.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The three cells' shares of the row: user, action, date.
constexpr int shares[3] = {2, 2, 1};

// The entry's date and time, in the interface language's numeric order.
QString journalDate(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    // A missing or invalid date yields an empty text rather than a formatted placeholder.
    if (!date || !date->isValid())
        return {};
    // The time is converted to local time first, then formatted with the French or English
    // pattern, for example 07/03/2024 14:05 versus 3/7/2024 14:05.
    return loc.locale().toString(LocalZone::toLocal(*date), loc.pick(u"dd/MM/yyyy HH:mm", u"M/d/yyyy HH:mm"));
}

// Made on whichever thread paints the row: reads only its record and what any thread may read.
RowCells journalCells(const ActivityModel &entry)
{
    const JournalRow row = JournalRow::of(entry, AppLocalizations::of());
    return {
        Cell{
            .texts = {{.text = row.userName},
                      {.text = row.userRole, .color = UIData::colors().grey, .size = UIData::sizes().small}}},
        Cell::text({.text = row.action, .lines = 2}),
        Cell::text({.text = row.date, .lines = 2, .whole = true}),
    };
}

// The row height stacks a 14 px line with its 10 px top and bottom padding and a small-size role
// line, plus 2 px. The date column is given at least the width of a full numeric date in a 14 px
// font, so dates are not clipped.
RowStyle journalRows(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(14);
    return RowStyle{
        .columns = {ListColumn{.share = shares[0]}, ListColumn{.share = shares[1]},
                    ListColumn{.share = shares[2],
                               .minimumWidth = widthOf(font, {QStringLiteral("00/00/0000")})}},
        .padding = QMargins(10, 10, 10, 10),
        .textSize = 14,
        .height = rowHeightFor(base, 14, 1, QMargins(0, 10, 0, 10)) +
                  rowHeightFor(base, UIData::sizes().small, 1, {}) + 2,
    };
}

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
    picture->setPixmap(widgets::renderSvg(assetImage(icon), QSize(15, 15), {}, box->devicePixelRatioF()));
    picture->setFixedSize(15, 15);
    squareLayout->addWidget(picture);
    row->addWidget(square, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(label, box);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    // The label is reparented into the box, and the page keeps its pointer to change the value
    // later.
    value->setParent(box);
    value->setTextFormat(Qt::PlainText);
    setTextStyle(value, {.color = colors.primary, .size = UIData::sizes().large, .weight = QFont::Bold});
    texts->addWidget(value);
    row->addLayout(texts);
    row->addStretch(1);
    return box;
}

} // namespace

JournalRow JournalRow::of(const ActivityModel &entry, const AppLocalizations &loc)
{
    JournalRow row;
    // An entry without a user leaves the name and role empty. A user without a role leaves only
    // the role empty.
    if (entry.user) {
        row.userName = entry.user->name.value_or(QString());
        if (entry.user->role)
            row.userRole = toTranslate(*entry.user->role, loc);
    }
    row.action = UserActivity::fromTranslate(loc, entry.label.value_or(QString()));
    row.date = journalDate(entry.date, loc);
    return row;
}

AuditAndLogsPage::AuditAndLogsPage(QWidget *parent)
    : QWidget(parent)
    , m_entries(new RecordRows<ActivityModel>(&journalCells, RecordsModel::CellsThread::any, this))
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
    m_table =
        new RecordTable(m_entries, journalRows(font()),
                        {loc.pick(u"Utilisateur", u"User"), QStringLiteral("Action"), QStringLiteral("Date")},
                        RecordTable::blueHeader(), this);
    m_table->view()->setObjectName(QStringLiteral("journalList"));
    column->addWidget(m_table, 1);

    // Passing std::nullopt follows the activity pages with no filter.
    m_entries->follow(activityPagesProvider(std::nullopt));
    watchToday();
    // At each day change the count is re-created for the new day. Otherwise it would keep counting
    // the day the page was opened.
    followDay(this, [this] { watchToday(); });
}

void AuditAndLogsPage::watchToday()
{
    // Deleting the old watch stops its callback from writing the previous day's count. On the
    // first call the pointer is null, and deleting null does nothing.
    delete m_todayWatch;
    // Today from 00:00 to the next midnight.
    const ActivityFilter todayFilter{.from = today(0), .to = today(24)};
    auto *todays = appContainer().watch(activityCountProvider(todayFilter), this,
                                        [this](const auto &count) { showTodayCount(count); });
    m_todayWatch = todays;
    // Fills the label from the watch's current value right away, so it has text before any
    // callback.
    showTodayCount(todays->value());
}

QWidget *AuditAndLogsPage::buildFigures()
{
    const AppLocalizations &loc = AppLocalizations::of();
    m_actionsToday = new QLabel;
    m_actionsToday->setObjectName(QStringLiteral("actionsToday"));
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

void AuditAndLogsPage::showTodayCount(const state::AsyncValue<qint64> &count)
{
    // While the count is unknown (loading, or the read failed) the figure shows a dash.
    if (count.hasValue() && !count.hasError())
        m_actionsToday->setText(formatNumber(QString::number(count.value())));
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
    return m_table->isLoading();
}

QString AuditAndLogsPage::errorText() const
{
    return m_table->errorText();
}

QList<JournalRow> AuditAndLogsPage::rows() const
{
    QList<JournalRow> rows;
    // Rows whose entry is not available yet give a null pointer and are skipped. The returned list
    // can therefore be shorter than rowCount().
    for (int row = 0; row < m_entries->rowCount(); ++row)
        if (const ActivityModel *entry = m_entries->at(row))
            rows.append(JournalRow::of(*entry, AppLocalizations::of()));
    return rows;
}

QListView *AuditAndLogsPage::listView() const
{
    return m_table->view();
}

} // namespace quelmo
