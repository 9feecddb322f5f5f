#include "ui/pages/house_keeper/custom_room_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/housekeeping_actions.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "state/providers/app_container.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

CustomRoomCard::CustomRoomCard(RoomModel room, bool isAssignMode, QWidget *parent)
    : DecoratedBox(parent)
    , m_room(std::move(room))
{
    const QColor color = statusColor();
    setObjectName(QStringLiteral("customRoomCard"));
    setFill(UIData::withOpacity(color, 0.03));
    setBorder(color, 1);
    setRadius(10);
    setPadding(QMargins(8, 8, 8, 8));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTop());
    column->addSpacing(10);
    column->addWidget(buildStatusBlock(), 1);
    column->addSpacing(10);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(5);
    const AppLocalizations &loc = AppLocalizations::of();
    m_statusBox = new FilledComboBox(color, 35);
    m_statusBox->setObjectName(QStringLiteral("statusBox"));
    for (HKStatus status : enumValues<HKStatus>())
        m_statusBox->addItem(toTranslate(status, loc), int(status));
    m_statusBox->setCurrentIndex(int(status()));
    // Every status reads whole in the box: the grid gives the card the width it needs.
    m_statusBox->setMinimumWidth(m_statusBox->sizeHint().width());
    actions->addWidget(m_statusBox, 1);
    auto *problem = new QPushButton;
    problem->setObjectName(QStringLiteral("problemButton"));
    problem->setCursor(Qt::PointingHandCursor);
    problem->setFixedSize(35, 35);
    problem->setIcon(widgets::svgIcon(assetImage(u"danger.png")));
    problem->setIconSize(QSize(35, 35));
    problem->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; }"));
    problem->setToolTip(loc.pick(u"Signaler un incident", u"Report a problem"));
    m_problemButton = problem;
    actions->addWidget(problem);
    column->addLayout(actions);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    connect(m_statusBox, &QComboBox::activated, this, &CustomRoomCard::chooseStatus);
    connect(problem, &QPushButton::clicked, this, [this] { openReportDialog(m_room, this); });
    setAssignMode(isAssignMode);
}

HKStatus CustomRoomCard::status() const
{
    return m_room.hkStatus.value_or(HKStatus::clean);
}

QColor CustomRoomCard::statusColor() const
{
    return getColor(status());
}

QWidget *CustomRoomCard::buildTop()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const QColor color = statusColor();
    auto *top = new DecoratedBox;
    top->setFill(UIData::withOpacity(color, 0.1));
    top->setRadius(6);
    top->setPadding(QMargins(6, 5, 6, 5));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // The number and the occupancy never shrink; the type gives way (cut, whole in its tooltip).
    auto *first = new QHBoxLayout;
    first->setSpacing(5);
    m_number = new QLabel(QStringLiteral("No ") + m_room.number.value_or(QString()));
    m_number->setTextFormat(Qt::PlainText);
    setTextStyle(m_number, {.color = color, .size = 14, .weight = QFont::Bold});
    first->addWidget(m_number, 1);
    const OccupancyStatus occupancy = m_room.occStatus;
    m_occupancy = new QLabel(toTranslate(occupancy, loc));
    m_occupancy->setTextFormat(Qt::PlainText);
    setTextStyle(m_occupancy, {.color = getColor(occupancy), .size = 10});
    first->addWidget(customBadge({.child = m_occupancy,
                                  .foreColor = getColor(occupancy),
                                  .textSize = 10,
                                  .padding = QMargins(5, 1, 5, 1)}));
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(5);
    const QString typeLabel = m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString();
    m_type = new ElidedLabel(typeLabel);
    setTextStyle(m_type, {.color = UIData::colors().black, .size = 12, .weight = QFont::Bold});
    second->addWidget(m_type, 1);
    const QString floor = m_room.floor ? QString::number(*m_room.floor) : QString();
    m_floor = new QLabel(loc.floor() + QStringLiteral(": ") + floor);
    m_floor->setTextFormat(Qt::PlainText);
    setTextStyle(m_floor, {.color = UIData::colors().black, .size = 12});
    second->addWidget(m_floor);
    column->addLayout(second);
    return top;
}

QWidget *CustomRoomCard::buildStatusBlock()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const QColor color = statusColor();
    auto *block = new DecoratedBox;
    block->setFill(UIData::colors().white);
    block->setRadius(6);
    block->setPadding(QMargins(6, 6, 6, 6));
    m_statusColumn = new QVBoxLayout(block);
    m_statusColumn->setContentsMargins(0, 0, 0, 0);
    m_statusColumn->setSpacing(0);
    m_statusColumn->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        widgets::renderSvg(iconPath(status()), QSize(0, hkStatusIconHeight), {}, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    m_statusColumn->addWidget(icon);
    m_statusColumn->addSpacing(2);
    m_statusLabel = new QLabel(toTranslate(status(), loc));
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    setTextStyle(m_statusLabel, {.color = color, .size = 13, .weight = QFont::DemiBold});
    m_statusColumn->addWidget(m_statusLabel);
    m_lastCheck = new QLabel(loc.pick(u"Dernier contrôle effectué", u"Last check performed"));
    m_lastCheck->setObjectName(QStringLiteral("lastCheck"));
    m_lastCheck->setTextFormat(Qt::PlainText);
    m_lastCheck->setAlignment(Qt::AlignCenter);
    m_lastCheck->setWordWrap(true);
    setTextStyle(m_lastCheck, {.color = UIData::colors().grey, .size = 10});
    m_statusColumn->addWidget(m_lastCheck);
    m_cleanerHolder = new QWidget;
    auto *holder = new QVBoxLayout(m_cleanerHolder);
    holder->setContentsMargins(0, 4, 0, 0);
    m_cleanerHolder->hide();
    m_statusColumn->addWidget(m_cleanerHolder);
    m_statusColumn->addStretch(1);
    return block;
}

void CustomRoomCard::setAssignMode(bool assignMode)
{
    if (assignMode == m_assignMode && (m_cleanerBox != nullptr) == assignMode)
        return;
    m_assignMode = assignMode;
    m_assignedCleaner.clear();
    m_lastCheck->setVisible(!assignMode);
    m_cleanerHolder->setVisible(assignMode);
    if (!assignMode) {
        delete m_cleanerBox;
        m_cleanerBox = nullptr;
        return;
    }
    const AppLocalizations &loc = AppLocalizations::of();
    auto *cleaners = new FilledComboBox(UIData::colors().white, 28);
    cleaners->setTextColor(UIData::colors().black);
    cleaners->setBorderColor(UIData::colors().border);
    m_cleanerBox = cleaners;
    m_cleanerBox->setObjectName(QStringLiteral("cleanerBox"));
    m_cleanerBox->setPlaceholderText(loc.pick(u"Assigner à", u"Assign to"));
    m_cleanerHolder->layout()->addWidget(m_cleanerBox);
    QComboBox *box = m_cleanerBox;
    const auto fill = [box](const state::AsyncValue<QList<UserModel>> &value) {
        const QVariant chosen = box->currentData();
        box->clear();
        // No entries while the list has no data (loading, or a failed read).
        if (const QList<UserModel> *users = value.dataOrNull()) {
            for (const PersonEntry &entry : personEntries(*users))
                box->addItem(entry.name, entry.id);
        }
        box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
    };
    auto *housewives = appContainer().watch(filteredUsers(UserRole::housewife), box, fill);
    fill(housewives->value());
    // One cleaning task at a time: the dropdown takes no choice while a task is being saved.
    auto *saving =
        appContainer().watch(savingTaskProvider, box, [box](bool busy) { box->setEnabled(!busy); });
    box->setEnabled(!saving->value());
    connect(box, &QComboBox::activated, this, &CustomRoomCard::chooseCleaner);
}

void CustomRoomCard::chooseStatus(int index)
{
    if (index < 0 || !m_room.id)
        return;
    const auto chosen = HKStatus(m_statusBox->itemData(index).toInt());
    // The status the card shows already: nothing to write, no entry.
    if (chosen == status())
        return;
    m_statusBox->setEnabled(false);
    fireAndForget(runStatusChange(QPointer<CustomRoomCard>(this), *m_room.id, chosen));
}

QCoro::Task<void> CustomRoomCard::runStatusChange(QPointer<CustomRoomCard> card, QString roomId,
                                                  HKStatus status)
{
    co_await changeRoomStatus(roomId, status);
    // A card still shown after the change (it failed, or the list has not reloaded yet) shows the
    // room it holds and takes choices again.
    if (card) {
        card->m_statusBox->setCurrentIndex(int(card->status()));
        card->m_statusBox->setEnabled(true);
    }
}

void CustomRoomCard::chooseCleaner(int index)
{
    if (index < 0 || !m_room.id || !m_cleanerBox)
        return;
    const QString cleanerId = m_cleanerBox->itemData(index).toString();
    // The cleaner the card shows already has the room's cleaning: no second task.
    if (cleanerId.isEmpty() || cleanerId == m_assignedCleaner)
        return;
    m_assignedCleaner = cleanerId;
    fireAndForget(runAssign(QPointer<CustomRoomCard>(this), *m_room.id, cleanerId));
}

QCoro::Task<void> CustomRoomCard::runAssign(QPointer<CustomRoomCard> card, QString roomId, QString cleanerId)
{
    const bool added = co_await assignCleaning(roomId, cleanerId);
    // Not added (it failed, or another task was being saved): the choice can be made again.
    if (!added && card && card->m_assignedCleaner == cleanerId) {
        card->m_assignedCleaner.clear();
        if (card->m_cleanerBox)
            card->m_cleanerBox->setCurrentIndex(-1);
    }
}

QString CustomRoomCard::numberText() const
{
    return m_number->text();
}

QString CustomRoomCard::occupancyText() const
{
    return m_occupancy->text();
}

QString CustomRoomCard::typeText() const
{
    return m_type->text();
}

QString CustomRoomCard::floorText() const
{
    return m_floor->text();
}

QString CustomRoomCard::statusText() const
{
    return m_statusLabel->text();
}

} // namespace quelmo
