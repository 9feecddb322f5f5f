#pragma once

#include "app/data/models/enums.h"
#include "app/data/models/reservation_model.h"
#include "l10n/app_localizations.h"
#include "platform/state/async_value.h"
#include "utils/ex_to_string.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quelmo {

class DecoratedBox;
class ElidedLabel;

// The texts and figures the reservation list, the reservation dialog and the free-room list share.

// "Mar 5, 2026 12:00" / "5 mars 2026 12:00"; empty without a date.
QString longDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc);
// "3/5/2026 12:00" / "05/03/2026 12:00"; empty without a date.
QString shortDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc);
// "Mar 5, 2026" / "5 mars 2026"; empty without a date.
QString longDateText(const std::optional<QDateTime> &date, const AppLocalizations &loc);
// formatPrice of the amount followed by " FCFA".
QString fcfaText(double amount);
// A room's base price in its plain decimal form, always with a fractional part ("20000.0"),
// followed by " XAF"; empty without a price.
QString plainPriceText(const std::optional<double> &price);

// The colour of a stay status in the lists: expected orange, checked in blue, checked out green,
// no show red.
QColor stayStatusColor(StayStatus status);

// The header bar of the reception's tables: the titles on the grey texture, corners of radius 10,
// each title an equal share of the width, left-aligned on one line with an ellipsis. Rows line up
// under it with tableRowMargins() and 10 px spacing, each cell with stretch 1.
DecoratedBox *greyListHeader(const QStringList &titles);
// One table cell: an ellipsed line of text (or up to `lines` lines, cut with an ellipsis), sized
// to an equal share of its row.
QWidget *tableCell(const QString &text, int lines = 1, const std::optional<QColor> &color = std::nullopt);
// The search field of the reception's tables: the hint "Search..." after a search icon.
QLineEdit *tableSearchField(QWidget *parent = nullptr);
// A table row: a box of `name` whose cells go in `cells` (tableSpacing apart), each with stretch 1.
DecoratedBox *tableRow(const QString &name, QHBoxLayout *&cells);
// A cell holding a badge at the start of its share of the row.
QWidget *badgeCell(QWidget *badge);
// The texts of a table row's cells, in order; a cell holding a badge gives the badge's label.
QStringList rowCellTexts(const QWidget *row);
inline constexpr int tableSpacing = 10;
inline constexpr int tableSideMargin = 10;

// The body of a table under its header: the centred spinner while the list loads, the error's
// text when it failed, else the rows (separated by thin lines) filling the height and scrolling.
class TableBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableBody)

public:
    explicit TableBody(QWidget *parent = nullptr);

    // Shows the value: the spinner while there is no list yet, the error's text on a failure;
    // with a list, removes the rows and returns the list for the caller to add its rows.
    template<class T>
    const QList<T> *show(const state::AsyncValue<QList<T>> &value)
    {
        if (value.hasError()) {
            showError(exToString(AppLocalizations::of(), value.error()));
            return nullptr;
        }
        const QList<T> *list = value.valueOrNull();
        if (!list) {
            showLoading();
            return nullptr;
        }
        clearRows();
        return list;
    }

    void showLoading();
    void showError(const QString &text);
    // Removes every row and shows the (empty) rows.
    void clearRows();
    // Adds a row at the end, after a thin line unless it is the first.
    void appendRow(QWidget *row);

    bool isLoading() const;
    // The error's text while it shows, else empty.
    QString errorText() const;

private:
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_rowsPage = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace quelmo
