#pragma once

#include "data/models/room_model.h"
#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelmo {

class AppLocalizations;
class BusyButton;
class RequiredComboBox;

// "Report a problem": the user picks one of six problem types, the room (preset to the given one),
// the person to assign and may describe the issue; Report then creates a task for that person,
// labelled with the problem type in the active language, due now, priority low, status todo. The
// room's housekeeping status is left as it was.
//
// The room dropdown lists the current hotel's live rooms and the assignee dropdown its staff, both
// followed while the dialog is open; a room that leaves the list can no longer be chosen, so no
// task is made for a deleted room. Report is a busy button bound to savingTaskProvider: it ignores
// presses while a task is being saved.
class ReportBreakdownModal final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportBreakdownModal)

public:
    ReportBreakdownModal(std::optional<RoomModel> room, std::function<void()> onClose,
                         QWidget *parent = nullptr);

    // The problem-type keys, in the order of the choices.
    static QStringList problemTypes();
    // The label of the problem type at `index` in the language of `loc`; empty for any other index.
    static QString problemLabel(int index, const AppLocalizations &loc);

    std::optional<int> selectedType() const { return m_selectedType; }
    // The checkbox of `index` was tapped: no type when it was the chosen one, else that type.
    void toggleType(int index);
    std::optional<QString> selectedRoomId() const { return m_selectedRoomId; }
    std::optional<QString> selectedAssigneeId() const;
    // "Room 204 . Floor 2" for the chosen room, or empty while it is not among the listed rooms.
    QString subtitle() const;

    // Checks the choices and creates the task; see the class comment.
    QCoro::Task<void> report();

    // The parts, for tests.
    QCheckBox *typeCheckBox(int index) const { return m_typeBoxes.value(index); }
    QLineEdit *typeField(int index) const { return m_typeFields.value(index); }
    RequiredComboBox *roomBox() const { return m_roomBox; }
    RequiredComboBox *assigneeBox() const { return m_assigneeBox; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    BusyButton *reportButton() const { return m_reportButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    QWidget *buildHeader();
    QWidget *buildSelection();
    void setRooms(const QList<RoomModel> &rooms);
    void setUsers(const QList<UserModel> &users);
    void showSubtitle();

    std::function<void()> m_onClose;
    std::optional<QString> m_selectedRoomId;
    std::optional<int> m_selectedType;
    QList<RoomModel> m_rooms;
    QList<QCheckBox *> m_typeBoxes;
    QList<QLineEdit *> m_typeFields;
    QLabel *m_subtitle = nullptr;
    RequiredComboBox *m_roomBox = nullptr;
    RequiredComboBox *m_assigneeBox = nullptr;
    QPlainTextEdit *m_description = nullptr;
    BusyButton *m_reportButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// Opens the report of `room` in a modal dialog (600 x 570), deleted once closed, over `parent`'s
// window; Cancel and a successful Report close it.
QDialog *openReportDialog(const RoomModel &room, QWidget *parent);

} // namespace quelmo
