/*
 * Formats stay dates and runs the client type-ahead. For each text typed by the user,
 * ClientSearchField asks filteredClientsProvider for matches. It stores the clients returned in
 * m_clients and their names, in the same order, in the completer's string model. Because of that
 * shared order, a row of the popup indexes straight into m_clients when picked. SuggestionDelegate
 * sizes and paints the popup's rows.
 */
#include "ui/pages/reservation_form/form_fields.h"

#include "ui/common/field_message.h"
#include "ui/common/text_style.h"
#include "state/providers/app_container.h"
#include "state/providers/client_provider.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {

// French puts the day first and pads day and month to two digits. English puts the month first and
// does not pad.
QString stayDateText(const QDate &date, const AppLocalizations &loc)
{
    return date.toString(loc.isFrench() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("M/d/yyyy"));
}

// ---- ClientSearchField ----

namespace {

// The suggestions' rows: as high as the font's line with room for accented capitals above and
// below it and a little padding, so that "Élodie" keeps its accent and rows never overlap. It
// draws the current row as the completer's own delegate does, which it replaces.
class SuggestionDelegate final : public QItemDelegate
{
public:
    explicit SuggestionDelegate(QAbstractItemView *view)
        : QItemDelegate(view)
        , m_view(view)
    {
    }

    // Takes the larger of the base height and the text line plus accent room and padding on both
    // sides. With a 16-pixel line and an accentRoom of 3, that is 16 + 6 + 12 = 34.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        constexpr int padding = 6;
        const QSize base = QItemDelegate::sizeHint(option, index);
        const QFontMetrics &metrics = option.fontMetrics;
        const int line = std::max(metrics.height(), metrics.boundingRect(index.data().toString()).height());
        return {base.width(), std::max(base.height(), line + 2 * accentRoom(metrics) + 2 * padding)};
    }

    // Gives the view's current row the focus state, so the row moved to by keyboard or mouse draws
    // as current.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shown = option;
        shown.showDecorationSelected = true;
        if (m_view->currentIndex() == index)
            shown.state |= QStyle::State_HasFocus;
        QItemDelegate::paint(painter, shown, index);
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

ClientSearchField::ClientSearchField(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_completer(new QCompleter(this))
    , m_model(new QStringListModel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_edit->setObjectName(QStringLiteral("clientSearch"));
    m_edit->setPlaceholderText(AppLocalizations::of().pick(u"Recherche", u"Search") + QStringLiteral("..."));
    const QColor primary = UIData::colors().primary;
    m_edit->setStyleSheet(QStringLiteral("QLineEdit#clientSearch { background: %1; border: 1px solid %2; }")
                              .arg(UIData::css(UIData::withOpacity(primary, 0.05)),
                                   UIData::css(UIData::withOpacity(primary, 0.2))));
    m_edit->addAction(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), UIData::colors().darkGrey),
        QLineEdit::LeadingPosition);
    column->addWidget(m_edit);

    // Every listed client is shown: the search has already narrowed them to the text.
    m_completer->setModel(m_model);
    // The popup lists every entry of the model as it is, with no prefix filtering of its own.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The delegate is parented to the popup and is deleted with it.
    m_completer->popup()->setItemDelegate(new SuggestionDelegate(m_completer->popup()));
    m_completer->setWidget(m_edit);
    // The activated index is a popup row, which pick maps to the client at the same position in
    // m_clients.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { pick(index.row()); });
    // textEdited fires only on user edits, so text set by code does not start a search.
    connect(m_edit, &QLineEdit::textEdited, this,
            [this](const QString &text) { fireAndForget(search(text)); });
}

void ClientSearchField::pick(int row)
{
    // Rows outside m_clients are ignored, -1 included.
    if (row < 0 || row >= m_clients.size())
        return;
    const ClientModel client = m_clients.at(row);
    m_completer->popup()->hide();
    Q_EMIT picked(client);
}

QCoro::Task<void> ClientSearchField::search(QString text)
{
    QPointer<ClientSearchField> self(this);
    auto found = appContainer().future(filteredClientsProvider(text));
    QList<ClientModel> clients = co_await std::move(found);
    // The results are dropped if the widget was destroyed during the wait or the text has changed
    // since. This keeps a slow, older search from replacing the suggestions of a newer one.
    if (!self || m_edit->text() != text)
        co_return;
    m_clients = std::move(clients);
    QStringList names;
    for (const ClientModel &client : std::as_const(m_clients))
        names.append(client.name.value_or(QString()));
    m_model->setStringList(names);
    // The popup opens only when there are names and the field has focus. suggestionsChanged is
    // emitted even when nothing was found.
    if (!names.isEmpty() && m_edit->hasFocus())
        m_completer->complete();
    Q_EMIT suggestionsChanged();
}

} // namespace quelmo
