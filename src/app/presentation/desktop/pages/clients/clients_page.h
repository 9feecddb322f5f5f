#pragma once

#include "app/data/models/client_model.h"
#include "app/data/models/reservation_model.h"
#include "app/presentation/desktop/pages/tasks/list_body.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace quelmo {

// The table of the client register: one row per client of clientsProvider (already narrowed by
// the register's search text), each with an edit button (the client form) and a delete button
// (asks first, then deletes and says so). The last-stay column shows the day of the client's
// latest stay at this hotel that has begun and was not cancelled.
class ClientList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientList)

public:
    explicit ClientList(QWidget *parent = nullptr);

    using Showing = ListBody::Showing;
    Showing showing() const { return m_body->showing(); }
    QString errorText() const { return m_body->errorText(); }
    // What each row shows: name, type, phone, e-mail, last stay, preferences, fidelity status.
    QList<QStringList> rowTexts() const;
    QAbstractButton *editButton(qsizetype row) const;
    QAbstractButton *deleteButton(qsizetype row) const;

private:
    void showClients();
    QWidget *clientRow(const ClientModel &client);
    void confirmDeletion(const QString &clientId);

    state::AsyncValue<QList<ClientModel>> m_clients;
    QHash<QString, QDateTime> m_lastStays;
    ListBody *m_body;
    QList<QStringList> m_rowTexts;
    QList<QAbstractButton *> m_editButtons;
    QList<QAbstractButton *> m_deleteButtons;
};

// The "/clients" page: the name search (it sets filterClientProvider), "New Customer" (the client
// form, not waited for) and the table.
class ClientsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientsPage)

public:
    explicit ClientsPage(QWidget *parent = nullptr);

    QLineEdit *searchInput() const { return m_search; }
    QPushButton *newClientButton() const { return m_newClient; }
    ClientList *list() const { return m_list; }

private:
    QLineEdit *m_search;
    QPushButton *m_newClient;
    ClientList *m_list;
};

} // namespace quelmo
