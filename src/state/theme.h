#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

namespace quelmo {

// What the application applies at start-up:
//     const AppTheme &theme = CustomTheme::lightTheme();
//     app.setPalette(theme.palette);
//     app.setFont(theme.font);
//     app.setStyleSheet(theme.styleSheet);
struct AppTheme
{
    QPalette palette;   // built around the primary blue, white pages, black text
    QFont font;         // "Lato", 14 px, normal weight
    QString styleSheet; // push buttons, tool (icon) buttons, text fields and drop-down lists
};

// The application's single light theme.
//
// Text fields show the error state through the dynamic property "error" (CustomTheme::
// errorProperty). Qt does not restyle a widget when a property changes, so re-polish it:
//     edit->setProperty(CustomTheme::errorProperty, true);
//     edit->style()->unpolish(edit);
//     edit->style()->polish(edit);
class CustomTheme final
{
public:
    CustomTheme() = delete;

    static constexpr const char *errorProperty = "error";

    // Built once, on first use; loads the bundled Lato fonts then, so it needs a QGuiApplication.
    static const AppTheme &lightTheme();

    // The text-field part of the style sheet: 1 px borders with radius 5 and padding 10, the
    // border colour normally, primary when focused, danger in error (focused or not).
    static QString getInputTheme();
};

} // namespace quelmo
