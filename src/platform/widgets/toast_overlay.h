#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

class QAbstractButton;
class QLabel;
class QTimer;
class QWindow;

namespace quelmo::widgets {

enum class ToastKind {
    success,
    warning,
    error,
    info,
};

// The accent colour of a kind: green, orange, red or blue.
QColor toastColor(ToastKind kind);

// One toast: the kind's icon and colour, the message and a close button, in a small frameless
// window of its own. A ToastOverlay makes, places and owns it; it deletes itself (deleteLater)
// once dismissed, so hold it in a QPointer.
class Toast final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Toast)

public:
    Toast(QWidget *host, const QString &message, ToastKind kind, std::chrono::milliseconds duration);

    QString message() const { return m_message; }
    ToastKind kind() const { return m_kind; }
    // How long it stays after it is first shown.
    std::chrono::milliseconds duration() const { return m_duration; }
    // Whether its closing timer runs (from the first show until it is dismissed).
    bool isCountingDown() const;
    QAbstractButton *closeButton() const { return m_closeButton; }
    // The room around the card for its shadow (none where windows cannot be see-through).
    int shadowMargin() const { return m_shadow; }

    // Closes it now, as its close button and its timer do. Emits dismissed() once.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_message;
    ToastKind m_kind;
    std::chrono::milliseconds m_duration;
    QTimer *m_timer = nullptr;
    QLabel *m_label = nullptr;
    QAbstractButton *m_closeButton = nullptr;
    int m_shadow = 0;
    bool m_dismissed = false;
};

// Toasts at the top right of a host window, newest on top, each closing by itself after the
// duration or by its close button. They stand below the widgets of the window marked with
// keepClear() (a header with its buttons), and lower down the right side where a control of the
// window or of a dialog shown over it (a button, a field, a drop-down, a scroll bar's arrow)
// would lie under one, so that they hide none and take no click meant for one. Where the side
// has no room left below the controls, a toast stands beside them, between the rightmost and the
// host's edge, narrower if it must; only where not even a narrow card fits there does it stay in
// its first place. While toasts show they follow the screen under them as it changes.
//
// Each toast is a tool-tip window that stays on top and never takes the focus. While a modal
// dialog is open the toasts hang from it (as transient children), so the dialog neither covers
// them nor blocks their close buttons. The toasts follow the host when
// it moves or resizes, hide while it is hidden or minimised, and go with it.
//
//     auto *toasts = new ToastOverlay(mainWindow);           // owned by the window
//     toasts->showToast(tr("Saved"));                          // success
//     toasts->showToast(tr("Sync failed"), ToastKind::error);
class ToastOverlay final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToastOverlay)

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    static constexpr int margin = 16;  // from the host's top and right edges
    static constexpr int spacing = 10; // between two toasts
    static constexpr int toastWidth = 360;
    // The narrowest card placed beside the controls where the side has no room below them.
    static constexpr int minimumBesideWidth = 200;
    static constexpr std::chrono::milliseconds followInterval{200};

    // `host`: any widget of the window the toasts belong to; the overlay is a child of it.
    explicit ToastOverlay(QWidget *host);
    ~ToastOverlay() override;

    QWidget *hostWindow() const { return m_host; }

    // Applies to the toasts shown afterwards; tests shorten it.
    void setDuration(std::chrono::milliseconds duration) { m_duration = duration; }
    std::chrono::milliseconds duration() const { return m_duration; }

    // Marks a widget of a host window that toasts must leave visible: while it is shown, the
    // toasts of its window begin below its bottom edge (and the margin). Lasts as long as the
    // widget; the toasts move when it shows, hides, moves or resizes.
    static void keepClear(QWidget *widget);
    // Places the toasts again, where the host and the widgets kept clear now stand.
    void relayout();

    // Shows a toast above the others. The pointer is valid until the toast is dismissed.
    Toast *showToast(const QString &message, ToastKind kind = ToastKind::success);
    // The open toasts, top to bottom.
    QList<Toast *> toasts() const;
    void dismissAll();

Q_SIGNALS:
    // A toast was shown or dismissed.
    void toastsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget(Toast *toast);
    int topOfToasts() const;
    QList<QRect> controlPlaces() const;
    bool hostShowsToasts() const;
    void followModalWindow();
    void setTransientParents(QWindow *parent);

    QPointer<QWidget> m_host;
    QPointer<QWindow> m_modal; // the modal window the toasts hang from
    std::chrono::milliseconds m_duration = defaultDuration;
    QList<QPointer<Toast>> m_toasts; // newest first
    QTimer *m_follow = nullptr;      // places them again while they show
};

} // namespace quelmo::widgets
