#pragma once

#include "ui/sync_control.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quelmo {

// The list the header's "waiting" button opens: every record received from the server that could
// not be stored on this desk, one entry each with its kind and the label a person knows it by,
// the reason in plain words, what to do, and the reason as the log gives it. An entry that still
// counts offers "Set aside"; pressed, the record stays held and tried at each synchronisation but
// no longer counts, and the entry says so. `onChanged` runs after each record set aside.
class HeldRecordsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldRecordsDialog)

public:
    HeldRecordsDialog(SyncControl sync, std::function<void()> onChanged, QWidget *parent = nullptr);

    // The entries shown (after the list loaded), and the "Set aside" button of one, if it has one.
    const QList<HeldRecordItem> &items() const { return m_items; }
    QPushButton *setAsideButton(int index) const;
    // Reads the list again and shows it.
    void reload();

private:
    void showItems(QList<HeldRecordItem> items);
    void setAside(int index);

    SyncControl m_sync;
    std::function<void()> m_onChanged;
    QList<HeldRecordItem> m_items;
    QList<QPushButton *> m_setAsideButtons;
    QLabel *m_summary = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace quelmo
