/*
 * Builds the report-a-problem widget and turns its choices into a task. The constructor lays out a
 * red header, a two-column grid of single-choice problem types, room and assignee dropdowns, a
 * description and Cancel/Report. It then follows the rooms, users and savingTaskProvider
 * providers. m_selectedRoomId and m_rooms feed the subtitle; a user's room pick updates the id,
 * and each room list rebuilds the dropdown and reselects that id. report() checks the type, room
 * and assignee, then creates the task through the task list notifier. openReportDialog wraps the
 * widget in a self-deleting modal dialog whose close is the onClose callback.
 */
#include "ui/pages/house_keeper/report_breakdown_modal.h"

#include "ui/common/asset_images.h"
#include "ui/common/busy_button.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/text_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/housekeeping_actions.h"
#include "ui/pages/house_keeper/required_combo_box.h"
#include "state/providers/app_container.h"
#include "state/providers/nav_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelmo {

namespace {

// One problem type: the key that problemTypes() returns, and the two labels that
// AppLocalizations::pick chooses between.
struct ProblemType
{
    const char16_t *key;
    const char16_t *french;
    const char16_t *english;
};

// The order here is the order of the checkboxes and of the index held in m_selectedType; for
// example, problemLabel(2, loc) gives the plumbing label.
constexpr ProblemType problemTypeTable[] = {
    {u"electricity_lightning", u"Electricité / Eclairage", u"Electricity / Lighting"},
    {u"air_conditionning_heating", u"Climatisation / Chauffage", u"Air conditioning / Heating"},
    {u"plumbing_leak", u"Plomberie / Fuite", u"Plumbing / Leak"},
    {u"tv_multimedia", u"TV / Multimedia", u"TV / Multimedia"},
    {u"furniture_lock", u"Mobilier / Serrure", u"Furniture / Lock"},
    {u"other_problem", u"Autre problème", u"Other problem"},
};
// Six entries, so buildSelection lays them out as three rows of two.
constexpr int problemTypeCount = int(std::size(problemTypeTable));

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, {.color = UIData::colors().black, .size = 16, .weight = QFont::Bold});
    return label;
}

// For example "Room 204". A room without a number gives "Room " with a trailing space.
QString roomText(const RoomModel &room, const AppLocalizations &loc)
{
    return loc.pick(u"Chambre", u"Room") + QLatin1Char(' ') + room.number.value_or(QString());
}

} // namespace

// Returns the keys in table order, whatever the active language.
QStringList ReportBreakdownModal::problemTypes()
{
    QStringList keys;
    for (const ProblemType &type : problemTypeTable)
        keys.append(QString::fromUtf16(type.key));
    return keys;
}

// Any index out of range, negative ones included, gives an empty string instead of a read past the
// table.
QString ReportBreakdownModal::problemLabel(int index, const AppLocalizations &loc)
{
    if (index < 0 || index >= problemTypeCount)
        return {};
    return loc.pick(problemTypeTable[index].french, problemTypeTable[index].english);
}

// The preset room only seeds m_selectedRoomId. It shows in the dropdown only once the watched room
// list holds a room with that id, which setRooms then selects.
ReportBreakdownModal::ReportBreakdownModal(std::optional<RoomModel> room, std::function<void()> onClose,
                                           QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_selectedRoomId(room ? room->id : std::nullopt)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("reportBreakdownModal"));
    setAutoFillBackground(true);
    // setAutoFillBackground paints the palette's window colour, so the widget gets a white
    // background.
    QPalette white = palette();
    white.setColor(QPalette::Window, colors.white);
    setPalette(white);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 10, 20, 20);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    body->addWidget(sectionTitle(loc.pick(u"Type de problème", u"Problem type")));
    body->addSpacing(10);
    // Stretch 1 gives the type grid the spare height of the fixed-size dialog.
    body->addWidget(buildSelection(), 1);
    body->addSpacing(10);

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(10);
    m_roomBox = new RequiredComboBox;
    m_roomBox->setObjectName(QStringLiteral("roomBox"));
    m_assigneeBox = new RequiredComboBox;
    m_assigneeBox->setObjectName(QStringLiteral("assigneeBox"));
    const std::pair<QString, RequiredComboBox *> columns[] = {
        {loc.pick(u"Chambre", u"Room"), m_roomBox},
        {loc.pick(u"Assigner à", u"Assign to"), m_assigneeBox},
    };
    // Both pickers get the same title-over-box column with equal stretch, so they split the width
    // half and half.
    for (const auto &[title, box] : columns) {
        auto *column = new QVBoxLayout;
        column->setSpacing(5);
        column->addWidget(sectionTitle(title));
        column->addWidget(box);
        pickers->addLayout(column, 1);
    }
    body->addLayout(pickers);
    body->addSpacing(10);

    body->addWidget(sectionTitle(loc.pick(u"Description des faits", u"Description of issue")));
    body->addSpacing(5);
    m_description = textArea();
    m_description->setObjectName(QStringLiteral("descriptionField"));
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    // Five text lines plus 22 pixels; with a line spacing of 17 that is 107 pixels.
    m_description->setFixedHeight(5 * lineHeight + 22);
    body->addWidget(m_description);
    body->addSpacing(15);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancelButton = new QPushButton(loc.pick(u"Annuler", u"Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; }")
            .arg(UIData::css(UIData::withOpacity(colors.danger, 0.1)), UIData::css(colors.danger)));
    m_reportButton = new BusyButton(loc.pick(u"Signaler", u"Report"));
    m_reportButton->setObjectName(QStringLiteral("reportButton"));
    m_reportButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; }")
            .arg(UIData::css(colors.danger)));
    buttons->addWidget(m_cancelButton, 1);
    buttons->addWidget(m_reportButton, 1);
    body->addLayout(buttons);

    // Cancel only calls the callback; openReportDialog's callback closes the dialog.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // report() runs detached, so the click handler returns at once while the coroutine goes on
    // after its awaits.
    connect(m_reportButton, &QPushButton::clicked, this, [this] { fireAndForget(report()); });
    // QComboBox emits activated only for a user's pick, not for setCurrentIndex, so the
    // reselection in setRooms does not change m_selectedRoomId.
    connect(m_roomBox->comboBox(), &QComboBox::activated, this, [this] {
        m_selectedRoomId = m_roomBox->value();
        showSubtitle();
    });

    // Each list is empty while its read has no data (loading, or failed), and filled again by the
    // next one; the chosen room is kept meanwhile.
    const auto showRooms = [this](const state::AsyncValue<QList<RoomModel>> &value) {
        setRooms(value.dataOrNull() ? *value.dataOrNull() : QList<RoomModel>());
    };
    // watch keeps showRooms for later changes; calling it now with the current value fills the
    // dropdown before the first change.
    showRooms(appContainer().watch(roomsProvider(std::nullopt), this, showRooms)->value());
    const auto showUsers = [this](const state::AsyncValue<QList<UserModel>> &value) {
        setUsers(value.dataOrNull() ? *value.dataOrNull() : QList<UserModel>());
    };
    showUsers(appContainer().watch(usersProvider, this, showUsers)->value());
    // The Report button's busy state follows savingTaskProvider: it is set once now and again on
    // each change.
    auto *saving =
        appContainer().watch(savingTaskProvider, this, [this](bool busy) { m_reportButton->setBusy(busy); });
    m_reportButton->setBusy(saving->value());
}

QWidget *ReportBreakdownModal::buildHeader()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *header = new DecoratedBox;
    header->setObjectName(QStringLiteral("reportHeader"));
    header->setFill(colors.danger);
    header->setPadding(QMargins(20, 15, 20, 15));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(assetImageLabel(u"danger_white.png", 35));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(loc.pick(u"Signaler un incident", u"Report a problem"));
    title->setObjectName(QStringLiteral("reportTitle"));
    title->setTextFormat(Qt::PlainText);
    setTextStyle(title, {.color = colors.white, .size = 16, .weight = QFont::Bold});
    texts->addWidget(title);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("reportSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    setTextStyle(m_subtitle, {.color = colors.white, .size = 13});
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return header;
}

QWidget *ReportBreakdownModal::buildSelection()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (int index = 0; index < problemTypeCount; ++index) {
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto *box = new QCheckBox;
        box->setCursor(Qt::PointingHandCursor);
        row->addWidget(box);
        auto *field = new QLineEdit(problemLabel(index, loc));
        field->setReadOnly(true);
        // The label field is read-only and takes no focus, so only the checkbox picks a type.
        field->setFocusPolicy(Qt::NoFocus);
        field->setFixedHeight(34);
        field->setStyleSheet(QStringLiteral("QLineEdit { padding: 0 10px; }"));
        row->addWidget(field, 1);
        // index / 2 gives the row and index % 2 the column, so indexes 0 to 5 fill (0,0), (0,1),
        // (1,0) through (2,1).
        layout->addWidget(cell, index / 2, index % 2);
        m_typeBoxes.append(box);
        m_typeFields.append(field);
        // The click has already flipped the box; toggleType then sets every box's state again from
        // m_selectedType.
        connect(box, &QCheckBox::clicked, this, [this, index] { toggleType(index); });
    }
    // (6 + 1) / 2 = 3 rows, each given equal stretch so the rows share the grid's height.
    for (int row = 0; row < (problemTypeCount + 1) / 2; ++row)
        layout->setRowStretch(row, 1);
    return grid;
}

void ReportBreakdownModal::toggleType(int index)
{
    // Tapping the chosen type clears it and any other type replaces it. With type 2 chosen,
    // toggleType(2) gives none and toggleType(4) gives 4. The loop then leaves at most one box
    // checked.
    m_selectedType = m_selectedType == index ? std::nullopt : std::optional(index);
    for (int i = 0; i < m_typeBoxes.size(); ++i)
        m_typeBoxes[i]->setChecked(m_selectedType == i);
}

std::optional<QString> ReportBreakdownModal::selectedAssigneeId() const
{
    return m_assigneeBox->value();
}

void ReportBreakdownModal::setRooms(const QList<RoomModel> &rooms)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // m_rooms keeps the whole list for subtitle(). Only rooms with an id get a dropdown entry,
    // with that id as the item data.
    m_rooms = rooms;
    FilledComboBox *box = m_roomBox->comboBox();
    box->clear();
    for (const RoomModel &room : rooms) {
        if (room.id)
            box->addItem(roomText(room, loc), *room.id);
    }
    // When the chosen id is no longer listed, findData gives -1 and the box shows no choice.
    // m_selectedRoomId still holds the id, so the room is reselected if it comes back.
    box->setCurrentIndex(m_selectedRoomId ? box->findData(*m_selectedRoomId) : -1);
    showSubtitle();
}

void ReportBreakdownModal::setUsers(const QList<UserModel> &users)
{
    FilledComboBox *box = m_assigneeBox->comboBox();
    // The chosen assignee is read before clear() empties the box, then found again by id in the
    // new list. An id that is no longer listed gives index -1.
    const std::optional<QString> chosen = m_assigneeBox->value();
    box->clear();
    for (const PersonEntry &entry : personEntries(users))
        box->addItem(entry.name, entry.id);
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
}

QString ReportBreakdownModal::subtitle() const
{
    const AppLocalizations &loc = AppLocalizations::of();
    if (!m_selectedRoomId)
        return {};
    // Searches the latest room list, not the dropdown, so the floor reflects the current data.
    const auto found = std::find_if(m_rooms.cbegin(), m_rooms.cend(),
                                    [this](const RoomModel &room) { return room.id == m_selectedRoomId; });
    if (found == m_rooms.cend())
        return {};
    // A room without a floor still gets the floor word, followed by a space and nothing after it.
    const QString floor = found->floor ? QString::number(*found->floor) : QString();
    return roomText(*found, loc) + QStringLiteral(" . ") + loc.floor() + QLatin1Char(' ') +
           floor;
}

void ReportBreakdownModal::showSubtitle()
{
    m_subtitle->setText(subtitle());
}

QCoro::Task<void> ReportBreakdownModal::report()
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Returns silently while a save runs, whether the button's busy state or the provider shows
    // it, so a double press makes one task.
    if (m_reportButton->isBusy() || appContainer().read(savingTaskProvider))
        co_return;
    // The type is checked first and on its own. When no type is chosen, a toast appears and the
    // dropdowns are not validated yet.
    if (!m_selectedType) {
        displayToast(loc.pick(u"Choisissez un type de problème", u"Select a problem type"), ToastKind::error);
        co_return;
    }
    // Both dropdowns show their message at once; the room must be one still listed.
    const bool roomChosen = m_roomBox->validate();
    const bool assigneeChosen = m_assigneeBox->validate();
    if (!roomChosen || !assigneeChosen)
        co_return;

    // The task takes the type's label in the current language, not its key, and the description as
    // typed, which may be empty. Room and assignee are read again from the boxes after validation.
    const TaskModel task{.label = problemLabel(*m_selectedType, loc),
                         .description = m_description->toPlainText(),
                         .status = TaskStatus::todo,
                         .priority = TaskPriority::low,
                         .dueDate = currentDateTime(),
                         .roomId = m_roomBox->value(),
                         .assigneeId = m_assigneeBox->value(),
                         .assignerId = appContainer().read(authUserIdProvider)};
    // The dialog may be closed (Cancel) while the task is saved: nothing of it is used after the
    // save unless it is still there.
    const QPointer<ReportBreakdownModal> self(this);
    // The callback is copied before the await. If the widget is deleted during the save, m_onClose
    // can no longer be read, while the copy lives in the coroutine frame.
    const std::function<void()> onClose = m_onClose;
    try {
        const auto tasks = appContainer().notifier(taskListProvider(std::nullopt));
        co_await tasks->createTask(task);
        // The widget closes only after a successful save and only if it still exists; the toast
        // shows even when it was already gone.
        if (self && onClose)
            onClose();
        displayToast(loc.itemAdded());
    } catch (...) {
        displayErrorToast(std::current_exception(), loc);
    }
}

QDialog *openReportDialog(const RoomModel &room, QWidget *parent)
{
    // The dialog's parent is the top-level window of `parent`, so it is owned by that window; a
    // null parent gives a dialog with no parent.
    auto *dialog = new QDialog(parent ? parent->window() : nullptr);
    keepCentredOverWindow(dialog);
    // Closing deletes the dialog and the modal inside it, so callers must not use the returned
    // pointer after the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(AppLocalizations::of().pick(u"Signaler un incident", u"Report a problem"));
    dialog->setFixedSize(600, 570);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback holds a QPointer, so a call made after the dialog was deleted does nothing.
    const QPointer<QDialog> guard(dialog);
    auto *modal = new ReportBreakdownModal(room, [guard] {
        if (guard)
            guard->close();
    });
    // addWidget reparents the modal to the dialog, so it can be created without a parent.
    layout->addWidget(modal);
    setUpDialogKeys(dialog, modal->reportButton());
    dialog->show();
    return dialog;
}

} // namespace quelmo
