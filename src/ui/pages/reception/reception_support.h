#pragma once

#include "data/models/enums.h"
#include "data/models/reservation_model.h"
#include "base/l10n/app_localizations.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace quelmo {

// The texts and figures the reservation list, the reservation dialog and the free-room list share.

// "Mar 5, 2026 12:00" / "5 mars 2026 12:00"; empty without a date.
QString longDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc);
// "3/5/2026 12:00" / "05/03/2026 12:00"; empty without a date.
QString shortDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc);
// "Mar 5, 2026" / "5 mars 2026"; empty without a date.
QString longDateText(const std::optional<QDateTime> &date, const AppLocalizations &loc);

// The colour of a stay status in the lists: expected orange, checked in blue, checked out green,
// no show red.
QColor stayStatusColor(StayStatus status);

// One cell of the small tables of the reservation dialog: an ellipsed line of text (or up to
// `lines` lines, cut with an ellipsis), sized to an equal share of its row.
QWidget *tableCell(const QString &text, int lines = 1, const std::optional<QColor> &color = std::nullopt);
// The search field of the reception's tables: the hint "Search..." after a search icon.
QLineEdit *tableSearchField(QWidget *parent = nullptr);
// The margins and spacing of the reception's tables.
inline constexpr int tableSpacing = 10;
inline constexpr int tableSideMargin = 10;

} // namespace quelmo
