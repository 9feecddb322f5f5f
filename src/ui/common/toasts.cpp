/*
 * Keeps the one overlay in a function-local static QPointer, which turns null by itself once the
 * overlay is destroyed. Installing reuses the overlay for the same window; otherwise it deletes
 * the old one and builds one on the new window. The display functions send every toast to
 * whichever overlay is installed when they are called.
 */
#include "ui/common/toasts.h"

#include "base/ex_to_string.h"

#include <QPointer>
#include <QWidget>

namespace quelmo {
namespace {

QPointer<widgets::ToastOverlay> &installedOverlay()
{
    static QPointer<widgets::ToastOverlay> s_overlay;
    return s_overlay;
}

} // namespace

widgets::ToastOverlay *installToastOverlay(QWidget *window)
{
    QPointer<widgets::ToastOverlay> &overlay = installedOverlay();
    if (overlay && overlay->hostWindow() == window)
        return overlay;
    // Deleting a null pointer does nothing, so this line also serves the first install and an
    // overlay already gone.
    delete overlay.data();
    overlay = new widgets::ToastOverlay(window);
    return overlay;
}

widgets::ToastOverlay *toastOverlay()
{
    return installedOverlay();
}

widgets::Toast *displayToast(const QString &message, ToastKind kind)
{
    widgets::ToastOverlay *overlay = toastOverlay();
    if (!overlay) {
        // With no overlay, the message reaches only the log, as a warning.
        qWarning("toast without an overlay: %s", qUtf8Printable(message));
        return nullptr;
    }
    return overlay->showToast(message, kind);
}

widgets::Toast *displayErrorToast(std::exception_ptr error, const AppLocalizations &loc)
{
    return displayToast(exToString(loc, error), ToastKind::error);
}

widgets::Toast *displayErrorToast(const std::exception &error, const AppLocalizations &loc)
{
    return displayToast(exToString(loc, error), ToastKind::error);
}

} // namespace quelmo
