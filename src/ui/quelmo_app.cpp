/*
 * Applies the application-wide language, palette, font, style sheet and focus ring, then makes
 * this widget, holding a RouterHost with no margins, the main window's central widget, with the
 * toast overlay over the window.
 */
#include "ui/quelmo_app.h"

#include "ui/common/toasts.h"
#include "ui/pages/app_pages.h"
#include "state/theme.h"
#include "base/l10n/app_localizations.h"
#include "base/ui_data.h"
#include "platform/widgets/focus_ring.h"
#include "platform/widgets/router_host.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QVBoxLayout>

namespace quelmo {

QuelmoApp::QuelmoApp(QMainWindow &window, routing::Router &router)
    : QWidget(&window)
{
    window.setWindowTitle(QStringLiteral("QUELMO"));
    // Set before the RouterHost builds any page, since pages read AppLocalizations::of() while
    // they are constructed.
    AppLocalizations::setCurrent(resolveAppLocalizations(QLocale::system().uiLanguages()));
    const AppTheme &theme = CustomTheme::lightTheme();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    // The style sheet on qApp reaches every widget, dialogs included.
    qApp->setStyleSheet(theme.styleSheet);
    widgets::installFocusRing(UIData::colors().navy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new widgets::RouterHost(router, appPageFactories(), this);
    layout->addWidget(m_host);
    window.setCentralWidget(this);
    installToastOverlay(&window);
}

} // namespace quelmo
