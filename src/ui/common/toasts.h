#pragma once

#include "base/l10n/app_localizations.h"
#include "platform/widgets/toast_overlay.h"

#include <QString>

#include <exception>

class QWidget;

namespace quelmo {

using ToastKind = widgets::ToastKind;

// The application's one toast overlay. The root window installs it once it exists; installing on
// another window replaces it. It is owned by the window and goes with it.
//     installToastOverlay(mainWindow);
widgets::ToastOverlay *installToastOverlay(QWidget *window);
// The installed overlay, or null (none installed, or its window is gone). Tests shorten its
// duration and read its toasts through it.
widgets::ToastOverlay *toastOverlay();

// Reports an outcome at the top right of the window: the message, a close button, closing by
// itself after 4 seconds, above modal dialogs too. Success unless told otherwise: error for
// failures, warning for refused input. Returns the toast (valid until it closes), or null when no
// overlay is installed.
//     displayToast(loc.pick(u"Enregistré avec succès", u"Saved successfully"));
widgets::Toast *displayToast(const QString &message, ToastKind kind = ToastKind::success);

// An error toast with the localised message exToString gives for the error. Never throws.
//     catch (...) { displayErrorToast(std::current_exception()); }
//     catch (const std::exception &error) { displayErrorToast(error); }
widgets::Toast *displayErrorToast(std::exception_ptr error,
                                  const AppLocalizations &loc = AppLocalizations::of());
widgets::Toast *displayErrorToast(const std::exception &error,
                                  const AppLocalizations &loc = AppLocalizations::of());

} // namespace quelmo
