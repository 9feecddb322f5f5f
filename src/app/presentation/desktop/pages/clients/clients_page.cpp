/*
 * Builds the client register. ClientList keeps the latest clients value and a map of each client's
 * last begun stay, both from watched providers, and rebuilds every row whenever either changes;
 * each rebuild also refills the per-row texts and button lists that its accessors read by row
 * index. ClientsPage puts the search field, which writes the filter provider, and the New Customer
 * button above the list. Deleting goes through a confirm dialog, then a detached task that asks
 * the clients notifier and reports with a toast.
 */
#include "app/presentation/desktop/pages/clients/clients_page.h"

#include "app/presentation/desktop/common/badge.h"
#include "app/presentation/desktop/common/confirm_dialog.h"
#include "app/presentation/desktop/common/custom_container.h"
#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/list_header.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/common/toasts.h"
#include "app/presentation/desktop/pages/clients/client_form.h"
#include "app/presentation/desktop/pages/tasks/form_fields.h"
#include "app/providers/app_container.h"
#include "app/providers/client_provider.h"
#include "app/providers/reservation_provider.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The day each client's latest begun, uncancelled stay started.
QHash<QString, QDateTime> lastStaysOf(const state::AsyncValue<QList<ReservationModel>> &reservations)
{
    QHash<QString, QDateTime> last;
    // Reservations still loading or failed give an empty map, so every last-stay cell is blank.
    if (!reservations.hasValue() || reservations.hasError())
        return last;
    const QDateTime now = currentDateTime();
    for (const ReservationModel &reservation : reservations.value()) {
        // Skips cancelled stays, stays with no client or no check-in, and stays not begun; a
        // check-in equal to now counts.
        if (reservation.isCancelled || !reservation.clientId || !reservation.checkIn ||
            *reservation.checkIn > now)
            continue;
        // operator[] adds an invalid date for a client seen first, which the test below always
        // replaces; check-ins ten and three days ago leave the one three days ago.
        QDateTime &held = last[*reservation.clientId];
        if (!held.isValid() || held < *reservation.checkIn)
            held = *reservation.checkIn;
    }
    return last;
}

QCoro::Task<void> deleteClient(QString clientId)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Any failure of the lookup or the deletion shows the error toast and stops before the success
    // toast.
    try {
        // Named first: the notifier stays alive through the deletion.
        const auto clients = appContainer().notifier(clientsProvider);
        co_await clients->deleteClient(clientId);
    } catch (...) {
        displayErrorToast(std::current_exception(), loc);
        co_return;
    }
    displayToast(loc.pick(u"Suppression effectuée avec succès", u"Delete successful"));
}

QToolButton *iconButton(const QString &name, const QIcon &icon, int size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // The object name lets the edit and delete buttons be found by name.
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(size, size));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ClientList::ClientList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("clientList"));
    const AppLocalizations &loc = AppLocalizations::of();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer(std::nullopt, true, this);
    outer->addWidget(card);
    // Seven titles for the seven cells clientRow adds; phone and e-mail share the one Coordinates
    // cell.
    card->addWidget(customListHeader(
        {loc.pick(u"Nom", u"Name") + QStringLiteral(" / ") + loc.pick(u"Entreprise", u"Company"),
         QStringLiteral("Type"), loc.pick(u"Coordonnées", u"Coordinates"),
         loc.pick(u"Dernier séjour", u"Last stay"), loc.pick(u"Préférences", u"Preferences"),
         loc.pick(u"Statut fidélité", u"Fidelity status"), QStringLiteral("Actions")}));
    card->column()->addSpacing(10);

    m_body = new ListBody(card);
    card->addWidget(m_body, 1);

    const state::Container &container = appContainer();
    const auto followClients = [this](const state::AsyncValue<QList<ClientModel>> &clients) {
        m_clients = clients;
        showClients();
    };
    // Starts from the value watch returns now; followClients stores each later value and
    // re-renders.
    m_clients = container.watch(clientsProvider, this, followClients)->value();
    const auto followStays = [this](const state::AsyncValue<QList<ReservationModel>> &reservations) {
        m_lastStays = lastStaysOf(reservations);
        showClients();
    };
    m_lastStays =
        lastStaysOf(container.watch(reservationsProvider(std::nullopt), this, followStays)->value());
    // One render with both starting values; each callback re-renders every row on its own change.
    showClients();
}

void ClientList::showClients()
{
    // When showsData returns false nothing below runs, so rowTexts and the button lists keep the
    // previous rows.
    if (!m_body->showsData(m_clients))
        return;
    // Cleared together so index i of rowTexts, the edit buttons and the delete buttons is always
    // row i of this render.
    m_rowTexts.clear();
    m_editButtons.clear();
    m_deleteButtons.clear();
    QList<QWidget *> rows;
    for (const ClientModel &client : m_clients.value())
        rows.append(clientRow(client));
    // The factory builds a new widget each time it runs, a line inside 10-pixel margins on every
    // side, since a widget can have one parent only.
    m_body->setRows(rows, [] {
        auto *gap = new QWidget;
        auto *line = new QVBoxLayout(gap);
        line->setContentsMargins(10, 10, 10, 10);
        line->addWidget(new CustomLine);
        return gap;
    });
}

QWidget *ClientList::clientRow(const ClientModel &client)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // A client with no id or no begun stay gets an invalid date, as QHash::value returns a default
    // QDateTime for a missing key, and so an empty cell.
    const QDateTime lastStay = client.id ? m_lastStays.value(*client.id) : QDateTime();
    const QStringList texts{
        client.name.value_or(QString()),
        client.type ? toTranslate(*client.type, loc) : QString(),
        client.phone.value_or(QString()),
        client.email.value_or(QString()),
        lastStay.isValid() ? lastStay.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
        client.preferences.value_or(QString()),
        toTranslate(client.fidelityStatus, loc),
    };
    // Appended in row order, matching the edit and delete buttons added below.
    m_rowTexts.append(texts);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("clientRow"));
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(10, 0, 10, 0);
    cells->setSpacing(10);
    cells->addWidget(rowCell(texts[0], row), 1);
    cells->addWidget(rowCell(texts[1], row), 1);

    auto *contact = new QWidget(row);
    // Width hint ignored, so a long phone or e-mail does not widen this column beyond the others
    // of stretch 1.
    contact->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *contactColumn = new QVBoxLayout(contact);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(2);
    contactColumn->addWidget(rowCell(texts[2], contact));
    auto *email = new ClampedLabel(texts[3], 2, contact);
    setTextStyle(email, {.color = colors.grey, .size = UIData::sizes().small});
    contactColumn->addWidget(email);
    cells->addWidget(contact, 1);

    cells->addWidget(rowCell(texts[4], row), 1);
    cells->addWidget(new ClampedLabel(texts[5], 2, row), 1);

    auto *badgeCell = new QWidget(row);
    badgeCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *badgeBox = new QHBoxLayout(badgeCell);
    badgeBox->setContentsMargins(0, 0, 0, 0);
    // One status colour for the text and, at 10 % opacity, for the badge background.
    const QColor color = getColor(client.fidelityStatus);
    badgeBox->addWidget(customBadge({.label = texts[6],
                                     .backColor = UIData::withOpacity(color, 0.1),
                                     .foreColor = color,
                                     .padding = QMargins(8, 5, 8, 5)}));
    // The stretch keeps the badge at its own width, to the left of the cell.
    badgeBox->addStretch(1);
    cells->addWidget(badgeCell, 1);

    auto *actions = new QWidget(row);
    actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(5);
    QToolButton *edit = iconButton(QStringLiteral("editClient"),
                                   widgets::svgIcon(QStringLiteral(":/assets/images/edit.svg")), 20, actions);
    QToolButton *remove = iconButton(
        QStringLiteral("deleteClient"),
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/trash.svg"), colors.danger), 18, actions);
    actionRow->addWidget(edit);
    actionRow->addWidget(remove);
    actionRow->addStretch(1);
    cells->addWidget(actions, 1);
    m_editButtons.append(edit);
    m_deleteButtons.append(remove);

    // client is copied into the lambda, so the form gets the values this row was built from.
    connect(edit, &QToolButton::clicked, this, [this, client] { showClientForm(window(), client); });
    // A client without id passes an empty id to the confirmation.
    const QString id = client.id.value_or(QString());
    connect(remove, &QToolButton::clicked, this, [this, id] { confirmDeletion(id); });
    return row;
}

void ClientList::confirmDeletion(const QString &clientId)
{
    // Only the confirm callback deletes; fireAndForget starts the task without waiting, and the
    // task reports through its own toasts.
    customConfirmDialog(window(),
                        AppLocalizations::of().pick(u"Voulez-vous supprimer ce client ?",
                                                    u"Do you want to delete this Customer ?"),
                        [clientId] { fireAndForget(deleteClient(clientId)); });
}

QList<QStringList> ClientList::rowTexts() const
{
    return m_rowTexts;
}

QAbstractButton *ClientList::editButton(qsizetype row) const
{
    // QList::value gives nullptr for a row out of range, such as row 3 of a three-row list.
    return m_editButtons.value(row);
}

QAbstractButton *ClientList::deleteButton(qsizetype row) const
{
    return m_deleteButtons.value(row);
}

ClientsPage::ClientsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("clientsPage"));
    const AppLocalizations &loc = AppLocalizations::of();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    m_search = searchField(loc, this);
    m_search->setFixedWidth(350);
    top->addWidget(m_search);
    top->addStretch(1);
    m_newClient = new QPushButton(loc.pick(u"Nouveau client", u"New Customer"), this);
    m_newClient->setObjectName(QStringLiteral("newClient"));
    m_newClient->setIcon(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/plus.svg"), UIData::colors().white));
    m_newClient->setIconSize(QSize(18, 18));
    m_newClient->setCursor(Qt::PointingHandCursor);
    m_newClient->setStyleSheet(QStringLiteral("QPushButton#newClient { border-radius: 5px; }"));
    top->addWidget(m_newClient);
    column->addLayout(top);
    column->addSpacing(20);
    m_list = new ClientList(this);
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, [](const QString &text) {
        // Every keystroke writes the filter; clearing the field writes an empty string, not
        // std::nullopt.
        appContainer().set(filterClientProvider, std::optional<QString>(text));
    });
    // Called without a client, unlike the edit button; the page does not wait for the form.
    connect(m_newClient, &QPushButton::clicked, this, [this] { showClientForm(window()); });
}

} // namespace quelmo
