/*
 * A dialog that lists held records fetched through SyncControl. The constructor builds the fixed
 * parts and calls reload. reload starts a coroutine that awaits heldItems and hands the list to
 * showItems, which rebuilds every row. A "Set aside" press goes to setAside, which awaits
 * sync.setAside, runs onChanged and reloads. m_items and m_setAsideButtons share their indices.
 */
#include "ui/common/held_records_dialog.h"

#include "ui/common/busy_button.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "base/l10n/app_localizations.h"
#include "base/ui_data.h"
#include "platform/async/fire_and_forget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {
namespace {

QLabel *wrappedLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Record texts are shown as typed, never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

QCoro::Task<void> loadInto(QPointer<HeldRecordsDialog> dialog, SyncControl sync,
                           std::function<void(QList<HeldRecordItem>)> show)
{
    // The dialog may be closed and deleted while this awaits; the QPointer is checked after, and
    // show is not called then.
    QList<HeldRecordItem> items = co_await sync.heldItems();
    if (dialog)
        show(std::move(items));
}

} // namespace

HeldRecordsDialog::HeldRecordsDialog(SyncControl sync, std::function<void()> onChanged, QWidget *parent)
    : QDialog(parent)
    , m_sync(std::move(sync))
    , m_onChanged(std::move(onChanged))
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const QString title = loc.pick(u"Enregistrements en attente", u"Records waiting");
    setWindowTitle(title);
    setObjectName(QStringLiteral("heldRecordsDialog"));
    setMinimumWidth(520);
    setMaximumWidth(720);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 16, 14);
    column->setSpacing(0);
    auto *heading = new QLabel(title, this);
    setTextStyle(heading, {.size = UIData::sizes().xLarge, .weight = QFont::DemiBold});
    column->addWidget(heading);
    column->addSpacing(10);
    column->addWidget(wrappedLabel(
        loc.pick(u"Ces enregistrements reçus du serveur n'ont pas pu être enregistrés sur ce poste, ou le "
                 u"serveur a refusé ses modifications. Ils sont gardés et réessayés à chaque "
                 u"synchronisation ; tant qu'ils attendent, l'indicateur de synchronisation reste rouge.",
                 u"These records received from the server could not be stored on this desk, or the server "
                 u"refused its changes. They are kept and tried again at every synchronisation; while they "
                 u"wait, the synchronisation indicator stays red."),
        {.color = UIData::withOpacity(colors.black, 0.75)}, this));
    column->addSpacing(6);
    m_summary = wrappedLabel(QString(), {.weight = QFont::Medium}, this);
    m_summary->setObjectName(QStringLiteral("heldRecordsSummary"));
    column->addWidget(m_summary);
    column->addSpacing(12);

    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 8, 0);
    m_rows->setSpacing(14);
    // The rows scroll inside an area that takes all the spare height of the column.
    auto *area = plainScrollArea(m_list, this);
    column->addWidget(area, 1);
    column->addSpacing(16);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    BusyButton *close = textButton(loc.pick(u"Fermer", u"Close"), colors.primary, this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Nothing is typed here: Enter closes, as Escape does.
    setUpDialogKeys(this, close);
    actions->addWidget(close);
    column->addLayout(actions);
    fitDialogToContent(this, area, 300);
    // Until the load returns, the summary and the list stay empty.
    reload();
}

QPushButton *HeldRecordsDialog::setAsideButton(int index) const
{
    // Gives null for an index out of range, and for an entry that has no button.
    return index >= 0 && index < m_setAsideButtons.size() ? m_setAsideButtons[index] : nullptr;
}

void HeldRecordsDialog::reload()
{
    // Without a heldItems function nothing loads, and the dialog stays empty.
    if (!m_sync.heldItems)
        return;
    // The lambda holds a raw this, but loadInto calls it only while the QPointer still holds the
    // dialog.
    fireAndForget(loadInto(this, m_sync, [this](QList<HeldRecordItem> items) { showItems(std::move(items)); }));
}

void HeldRecordsDialog::showItems(QList<HeldRecordItem> items)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // The rows go later: the press that asked for this list may come from one of their buttons.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Hidden at once, so the old rows do not show beside the new ones before deleteLater
            // frees them.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    // The buttons go with their rows, so the indices start again from 0.
    m_setAsideButtons.clear();
    m_items = std::move(items);

    // For example, three entries with one set aside give "2 waiting, 1 set aside".
    qsizetype waiting = 0;
    for (const HeldRecordItem &item : std::as_const(m_items))
        waiting += item.setAside ? 0 : 1;
    const qsizetype aside = m_items.size() - waiting;
    QString summary = loc.pick(u"%1 en attente", u"%1 waiting").arg(waiting);
    if (aside > 0)
        summary += loc.pick(u", %1 mis de côté", u", %1 set aside").arg(aside);
    // An empty list replaces "0 waiting" with a sentence of its own.
    if (m_items.isEmpty())
        summary = loc.pick(u"Plus rien n'attend.", u"Nothing waits any more.");
    m_summary->setText(summary);

    for (int i = 0; i < m_items.size(); ++i) {
        const HeldRecordItem &item = m_items[i];
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("heldRecord"));
        auto *texts = new QVBoxLayout(row);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->addWidget(wrappedLabel(item.kind + QStringLiteral(" ") + item.label, {.weight = QFont::DemiBold}, row),
                       1);
        QPushButton *aside = nullptr;
        // Only entries that still count and that may be set aside get the button.
        if (!item.setAside && item.canSetAside) {
            aside = textButton(loc.pick(u"Mettre de côté", u"Set aside"), colors.danger, row);
            aside->setObjectName(QStringLiteral("setAsideButton"));
            aside->setAutoDefault(false);
            // i is the entry's index in m_items as shown now; setAside checks it against the list
            // again.
            connect(aside, &QPushButton::clicked, this, [this, i] { setAside(i); });
            top->addWidget(aside, 0, Qt::AlignTop);
        }
        // Null is appended too, so that button i stays the button of entry i.
        m_setAsideButtons.append(aside);
        texts->addLayout(top);
        texts->addWidget(wrappedLabel(item.reason, {}, row));
        texts->addWidget(wrappedLabel(item.action, {.color = UIData::withOpacity(colors.black, 0.75)}, row));
        if (item.setAside)
            texts->addWidget(wrappedLabel(
                loc.pick(u"Mis de côté : gardé et toujours réessayé, il n'est plus compté. Une copie corrigée "
                         u"venue du serveur arrivera quand même.",
                         u"Set aside: kept and still tried, it no longer counts. A corrected copy from the "
                         u"server will still arrive."),
                {.color = colors.success}, row));
        texts->addWidget(wrappedLabel(item.detail, {.color = colors.darkGrey, .size = UIData::sizes().small}, row));
        m_rows->addWidget(row);
    }
    // The stretch keeps the rows at the top when they are shorter than the area.
    m_rows->addStretch(1);
}

void HeldRecordsDialog::setAside(int index)
{
    // An index out of range, or a missing setAside function, does nothing.
    if (index < 0 || index >= m_items.size() || !m_sync.setAside)
        return;
    // The entry is copied, since a reload can replace m_items while the call is awaited.
    const HeldRecordItem item = m_items[index];
    QPointer<HeldRecordsDialog> self(this);
    // Everything comes in as parameters, which the coroutine frame keeps. Captures would live in
    // the lambda object, which ends with this statement.
    auto task = [](QPointer<HeldRecordsDialog> dialog, SyncControl sync, HeldRecordItem item) -> QCoro::Task<void> {
        co_await sync.setAside(item.collection, item.id);
        // The dialog may be gone after the await; then neither onChanged nor reload runs.
        if (!dialog)
            co_return;
        if (dialog->m_onChanged)
            dialog->m_onChanged();
        // The reload shows the entry as set aside, with its button gone.
        dialog->reload();
    };
    fireAndForget(task(self, m_sync, item));
}

} // namespace quelmo
