/*
 * Shows the client register as a paged RecordTable and turns its row buttons into actions.
 * ClientList points its RecordRows at clientPagesProvider for the current filterClientProvider
 * text, builds each row's seven cells with clientCells and turns the edit and delete buttons into
 * the client form or a confirmed deletion. ClientsPage writes the search box's text into
 * filterClientProvider, which the list watches, so the search reaches the list only through that
 * provider.
 */
#include "ui/pages/clients/clients_page.h"

#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_container.h"
#include "ui/common/record_table.h"
#include "ui/common/toasts.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/tasks/form_fields.h"
#include "state/providers/app_container.h"
#include "state/providers/client_provider.h"
#include "state/providers/list_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace quelmo {
namespace {

// The id is taken by value, so the coroutine frame holds its own copy, which stays valid after the
// confirm dialog's lambda that started it is gone.
QCoro::Task<void> deleteClient(QString clientId)
{
    const AppLocalizations &loc = AppLocalizations::of();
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

// The local day of the last stay as "dd/MM/yyyy". Written digit by digit, as QDate::toString
// writes that format for the years of four digits: the register writes one on every row it
// paints, and reading the format and making a local date-time took two thirds of the time that
// making the row's cells takes.
QString lastStayText(const std::optional<QDateTime> &lastStay)
{
    // An absent or invalid date gives an empty cell.
    if (!lastStay || !lastStay->isValid())
        return QString();
    const QDate day = LocalZone::localDate(*lastStay);
    const int year = day.year();
    // Years with other than four digits fall back to QDate::toString, because the fast path below
    // always writes exactly four year digits.
    if (year < 1000 || year > 9999)
        return day.toString(QStringLiteral("dd/MM/yyyy"));
    const auto digit = [](int value) { return QChar(char16_t(u'0' + value)); };
    // For 5 March 2024 this gives 0,5,/,0,3,/,2,0,2,4, that is "05/03/2024"; the day and month are
    // padded to two digits, as "dd" and "MM" are.
    const QChar text[] = {digit(day.day() / 10),   digit(day.day() % 10), QLatin1Char('/'),
                          digit(day.month() / 10), digit(day.month() % 10), QLatin1Char('/'),
                          digit(year / 1000),      digit(year / 100 % 10), digit(year / 10 % 10),
                          digit(year % 10)};
    return QString(text, std::size(text));
}

// The seven cells: name, type, phone over e-mail, last stay, preferences, fidelity badge, actions.
// Made on whichever thread paints the row: reads only its record and what any thread may read.
RowCells clientCells(const RegisterClient &entry)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const ClientModel &client = entry.client;
    // The same colour is used for the badge's text and border and, at 0.1 opacity, for its
    // background.
    const QColor fidelity = getColor(client.fidelityStatus);
    // The cell order must match the seven headers given to RecordTable in ClientList. The e-mail
    // sits under the phone in one cell, small, grey and on up to two lines. The action names are
    // the ones act() compares against.
    return {
        Cell::text({.text = client.name.value_or(QString()), .lines = 2}),
        Cell::text({.text = client.type ? toTranslate(*client.type, loc) : QString()}),
        Cell{.texts = {{.text = client.phone.value_or(QString()), .whole = true},
                       {.text = client.email.value_or(QString()),
                        .color = colors.grey,
                        .size = UIData::sizes().small,
                        .lines = 2}}},
        Cell::text({.text = lastStayText(entry.lastStay), .whole = true}),
        Cell::text({.text = client.preferences.value_or(QString()), .lines = 2}),
        Cell::badge({.label = toTranslate(client.fidelityStatus, loc),
                     .foreColor = fidelity,
                     .backColor = UIData::withOpacity(fidelity, 0.1),
                     .border = true,
                     .padding = QMargins(8, 5, 8, 5)}),
        Cell{.buttons = {{.action = ClientList::editAction,
                          .icon = QStringLiteral(":/assets/images/edit.svg"),
                          .size = 20,
                          .toolTip = loc.pick(u"Modifier", u"Edit")},
                         {.action = ClientList::deleteAction,
                          .icon = QStringLiteral(":/assets/images/icons/trash.svg"),
                          .tint = colors.danger,
                          .size = 18,
                          .toolTip = loc.pick(u"Supprimer", u"Delete")}}},
    };
}

// The row height adds two small-font line spacings and two pixels to rowHeightFor's height for the
// base font. This leaves room for the e-mail's two small lines under the phone.
RowStyle clientRows(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(UIData::sizes().small);
    // The phone number and the day of the last stay show whole; the actions need their buttons.
    return RowStyle{
        .columns = {ListColumn{}, ListColumn{},
                    ListColumn{.share = 1,
                               .minimumWidth = widthOf(font, {QStringLiteral("+000 000 000 000")})},
                    ListColumn{.share = 1, .minimumWidth = widthOf(font, {QStringLiteral("00/00/0000")})},
                    ListColumn{}, ListColumn{}, ListColumn{.share = 1, .minimumWidth = 24 + 5 + 22}},
        .padding = QMargins(10, 10, 10, 10),
        .spacing = 10,
        .textSize = 14,
        .height =
            rowHeightFor(base, 14, 1, QMargins(0, 10, 0, 10)) + 2 * QFontMetrics(font).lineSpacing() + 2,
        .separators = true,
        .separatorInset = QMargins(10, 0, 10, 0),
    };
}

} // namespace

// Cells may be built on any thread (CellsThread::any), which clientCells allows. m_rows is created
// before the table so that the table can be given it.
ClientList::ClientList(QWidget *parent)
    : QWidget(parent)
    , m_rows(new RecordRows<RegisterClient>(&clientCells, RecordsModel::CellsThread::any, this))
{
    setObjectName(QStringLiteral("clientList"));
    const AppLocalizations &loc = AppLocalizations::of();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer(std::nullopt, true, this);
    outer->addWidget(card);
    m_table = new RecordTable(
        m_rows, clientRows(font()),
        {loc.pick(u"Nom", u"Name") + QStringLiteral(" / ") + loc.pick(u"Entreprise", u"Company"),
         QStringLiteral("Type"), loc.pick(u"Coordonnées", u"Coordinates"),
         loc.pick(u"Dernier séjour", u"Last stay"), loc.pick(u"Préférences", u"Preferences"),
         loc.pick(u"Statut fidélité", u"Fidelity status"), QStringLiteral("Actions")},
        RecordTable::blueHeader(), card);
    card->addWidget(m_table, 1);
    connect(m_table, &RecordTable::actionClicked, this,
            [this](int row, const QString &action) { act(row, action); });

    // watch calls follow on every later change of the search text; the call just after applies the
    // value present now.
    auto *search = appContainer().watch(filterClientProvider, this,
                                        [this](const std::optional<QString> &text) { follow(text); });
    follow(search->value());
}

void ClientList::follow(const std::optional<QString> &search)
{
    const QString text = search.value_or(QString());
    // m_search starts with no value, so the first call always sets a page source, even for an
    // empty search: "" is not equal to an empty optional. After that, a repeated text is skipped
    // and its pages are not read again.
    if (m_search == text)
        return;
    m_search = text;
    // The rows now follow the pages of clientPagesProvider for this text instead of the previous
    // one.
    m_rows->follow(clientPagesProvider(text));
}

void ClientList::act(int row, const QString &action)
{
    const RegisterClient *entry = m_rows->at(row);
    // A row whose page is still being read has no record yet, so a click on it is ignored.
    if (!entry)
        return;
    // The form gets its own copy of the client, made when the record converts into the
    // std::optional parameter.
    if (action == editAction)
        showClientForm(window(), entry->client);
    else if (action == deleteAction)
        confirmDeletion(entry->client.id.value_or(QString()));
}

void ClientList::confirmDeletion(const QString &clientId)
{
    // Nothing is deleted unless the user confirms; the lambda keeps its own copy of the id.
    customConfirmDialog(window(),
                        AppLocalizations::of().pick(u"Voulez-vous supprimer ce client ?",
                                                    u"Do you want to delete this Customer ?"),
                        [clientId] { fireAndForget(deleteClient(clientId)); });
}

bool ClientList::isLoading() const
{
    return m_table->isLoading();
}

QString ClientList::errorText() const
{
    return m_table->errorText();
}

QList<QStringList> ClientList::rowTexts() const
{
    const AppLocalizations &loc = AppLocalizations::of();
    QList<QStringList> rows;
    // The loop runs over every row the model counts, loaded or not, and the null check skips
    // unloaded rows, so the result can be shorter than rowCount. The columns mirror clientCells
    // without the actions, with the phone and e-mail as two separate entries.
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const RegisterClient *entry = m_rows->at(row);
        if (!entry)
            continue;
        const ClientModel &client = entry->client;
        rows.append({client.name.value_or(QString()),
                     client.type ? toTranslate(*client.type, loc) : QString(),
                     client.phone.value_or(QString()), client.email.value_or(QString()),
                     lastStayText(entry->lastStay), client.preferences.value_or(QString()),
                     toTranslate(client.fidelityStatus, loc)});
    }
    return rows;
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

    // Each edit goes into filterClientProvider, which ClientList watches to switch its rows, so
    // this page never calls the list directly.
    connect(m_search, &QLineEdit::textChanged, this, [](const QString &text) {
        appContainer().set(filterClientProvider, std::optional<QString>(text));
    });
    connect(m_newClient, &QPushButton::clicked, this, [this] { showClientForm(window()); });
}

} // namespace quelmo
