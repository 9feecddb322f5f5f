#pragma once

#include "platform/state/async_value.h"

#include <QStackedWidget>
#include <QString>

class QLabel;

namespace quelmo {

// What a watched value shows: the spinner while it loads, a centred grey message (its error, or
// "nothing here"), or the content.
//     auto *stack = new StatusStack(list, this);
//     if (stack->showState(value)) { fill(value.value()); stack->showContent(); }
class StatusStack final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusStack)

public:
    explicit StatusStack(QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    void showMessage(const QString &message);
    void showContent();

    // The spinner while `value` loads, its error's message when it failed; true when it holds
    // data (nothing is shown then: the caller fills the content and shows it).
    template<class T>
    bool showState(const state::AsyncValue<T> &value)
    {
        if (value.hasError() && !value.isLoading()) {
            showError(value.error());
            return false;
        }
        if (!value.hasValue()) {
            showLoading();
            return false;
        }
        return true;
    }

    bool isLoading() const;
    // The message shown, or a null text when the spinner or the content shows.
    QString message() const;
    QLabel *messageLabel() const { return m_message; }

private:
    void showError(std::exception_ptr error);

    QLabel *m_message;
};

} // namespace quelmo
