#pragma once

#include "data/models/client_model.h"
#include "ui/common/choice_field.h"
#include "ui/common/custom_input.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QStringListModel;

namespace quelmo {

class AppLocalizations;
class FieldMessage;

// The day as the stay step writes it: "M/d/yyyy" in English, "dd/MM/yyyy" in French.
QString stayDateText(const QDate &date, const AppLocalizations &loc);

// The type-ahead search of the client register: for each typed text it asks
// filteredClientsProvider and lists the clients found under the field, by name (an empty entry for
// a client without one). Picking an entry emits picked(client). Results of a text since replaced
// are dropped.
class ClientSearchField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientSearchField)

public:
    explicit ClientSearchField(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QCompleter *completer() const { return m_completer; }
    // The clients listed for the current text.
    const QList<ClientModel> &suggestions() const { return m_clients; }
    // Picks the listed client at `row` as a click in the list does.
    void pick(int row);

Q_SIGNALS:
    void picked(const ClientModel &client);
    // The suggestions of the current text have arrived.
    void suggestionsChanged();

private:
    QCoro::Task<void> search(QString text);

    QLineEdit *m_edit;
    QCompleter *m_completer;
    QStringListModel *m_model;
    QList<ClientModel> m_clients;
};

} // namespace quelmo
