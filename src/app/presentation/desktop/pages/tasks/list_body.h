#pragma once

#include "l10n/app_localizations.h"
#include "platform/state/async_value.h"
#include "utils/ex_to_string.h"

#include <QList>
#include <QStackedWidget>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quelmo {

// The body of a table-like list: the centred spinner while its provider has no list yet, the
// failure's text, centred, or the rows, scrolling, with a separator between two rows.
//     if (m_body->showsData(clients)) m_body->setRows(rows, [] { return new CustomLine; });
class ListBody final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBody)

public:
    enum class Showing { loading, error, rows };

    explicit ListBody(QWidget *parent = nullptr);

    Showing showing() const;
    // The failure's text while showing() is error.
    QString errorText() const;

    void showLoading();
    void showError(const QString &text);
    // Replaces the rows and shows them; `separator` makes the widget put between two rows.
    void setRows(const QList<QWidget *> &rows, const std::function<QWidget *()> &separator);

    // Shows the spinner or the failure and gives false; gives true, showing nothing new, when the
    // value holds data for the caller's rows.
    template<class T>
    bool showsData(const state::AsyncValue<T> &value)
    {
        if (value.hasError()) {
            showError(exToString(AppLocalizations::of(), value.error()));
            return false;
        }
        if (!value.hasValue()) {
            showLoading();
            return false;
        }
        return true;
    }

private:
    QLabel *m_error;
    QVBoxLayout *m_rows;
};

} // namespace quelmo
