#pragma once

#include "data/dao/client_dao.h"
#include "ui/common/records_model.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelmo {

class RecordTable;

// The table of the client register: the clients of clientPagesProvider for the register's search
// text (filterClientProvider), by name, painted rows read a page at a time, each with an edit
// button (the client form) and a delete button (asks first, then deletes and says so). The
// last-stay column shows the day of the client's latest stay at this hotel that has begun and was
// not cancelled. It follows the database: a client written elsewhere (the synchronisation's pull)
// shows at once.
class ClientList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientList)

public:
    // The rows' actions (RecordTable::actionClicked).
    static inline const QString editAction = QStringLiteral("edit");
    static inline const QString deleteAction = QStringLiteral("delete");

    explicit ClientList(QWidget *parent = nullptr);

    bool isLoading() const;
    QString errorText() const;
    // What each row known shows: name, type, phone, e-mail, last stay, preferences, fidelity status
    // (rows whose page is being read are left out).
    QList<QStringList> rowTexts() const;
    RecordTable *table() const { return m_table; }
    const RecordRows<RegisterClient> &rows() const { return *m_rows; }

private:
    void follow(const std::optional<QString> &search);
    void act(int row, const QString &action);
    void confirmDeletion(const QString &clientId);

    RecordRows<RegisterClient> *m_rows;
    RecordTable *m_table;
    std::optional<QString> m_search;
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
