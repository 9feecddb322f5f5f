#include "state/theme.h"

#include "base/ui_data.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>

namespace quelmo {
namespace {

const char *const bundledFonts[] = {
    ":/fonts/Lato-Regular.ttf",
    ":/fonts/Lato-Medium.ttf",
    ":/fonts/Lato-Semibold.ttf",
    ":/fonts/Lato-Bold.ttf",
};

void loadBundledFonts()
{
    for (const char *font : bundledFonts) {
        // A font that fails to load leaves the system's fonts in charge; nothing else changes.
        const QString path = QString::fromLatin1(font);
        // The fonts are compiled in uncompressed: the font database and FreeType read them where
        // the program's image holds them. Added by their path, each would be copied to the heap
        // once for the database and again for every face drawn with it.
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
        else
            QFontDatabase::addApplicationFont(path);
    }
}

QPalette lightPalette()
{
    const UIData::Colors &colors = UIData::colors();
    const QColor placeholder = UIData::withOpacity(colors.black, 0.5);
    const QColor disabledText = UIData::withOpacity(colors.black, 0.38);

    QPalette palette(colors.white);
    palette.setColor(QPalette::Window, colors.white);
    palette.setColor(QPalette::WindowText, colors.black);
    palette.setColor(QPalette::Base, colors.white);
    palette.setColor(QPalette::AlternateBase, colors.background);
    palette.setColor(QPalette::Text, colors.black);
    // Other button-like surfaces (combo boxes, headers, scroll bars) stay neutral; push buttons get
    // their blue fill from the style sheet.
    palette.setColor(QPalette::Button, colors.white);
    palette.setColor(QPalette::ButtonText, colors.black);
    palette.setColor(QPalette::BrightText, colors.white);
    palette.setColor(QPalette::Highlight, colors.primary);
    palette.setColor(QPalette::HighlightedText, colors.white);
    palette.setColor(QPalette::Link, colors.primary);
    palette.setColor(QPalette::LinkVisited, colors.primary);
    palette.setColor(QPalette::ToolTipBase, colors.white);
    palette.setColor(QPalette::ToolTipText, colors.black);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

QString buttonTheme()
{
    const UIData::Colors &colors = UIData::colors();
    const UIData::Radius &radius = UIData::radius();
    const QColor disabledFill = UIData::withOpacity(colors.black, 0.12);
    const QColor disabledText = UIData::withOpacity(colors.black, 0.38);
    return QStringLiteral(R"(QPushButton {
    background-color: %1;
    color: %2;
    border: none;
    border-radius: %3px;
    padding: 10px 15px;
    font-family: "Lato";
    font-size: %4px;
    font-weight: 500;
}
QPushButton:disabled {
    background-color: %5;
    color: %6;
}
QToolButton {
    padding: 0px;
    border: none;
    background: transparent;
    min-width: 0px;
    min-height: 0px;
}
)")
        .arg(UIData::css(colors.primary), UIData::css(colors.white), QString::number(radius.small),
             QString::number(UIData::sizes().small), UIData::css(disabledFill), UIData::css(disabledText));
}

// The entries of every drop-down's open list. A combo box styled by the sheet draws its entries
// through the sheet too, and without rules of their own the highlighted entry took the box's
// white background under the palette's white highlighted text. Every entry gets a background
// here, so all are drawn the same way: the plain ones black on white, the highlighted one (the
// entry under the pointer, or the chosen one when the list opens) white on primary; the chosen
// entry also carries a check mark.
QString comboListTheme()
{
    const UIData::Colors &colors = UIData::colors();
    return QStringLiteral(R"(QComboBox::item {
    background-color: %1;
    color: %2;
}
QComboBox::item:selected {
    background-color: %3;
    color: %1;
}
)")
        .arg(UIData::css(colors.white), UIData::css(colors.black), UIData::css(colors.primary));
}

AppTheme buildLightTheme()
{
    loadBundledFonts();
    AppTheme theme;
    theme.palette = lightPalette();
    theme.font = QFont(QStringLiteral("Lato"));
    theme.font.setPixelSize(14);
    theme.font.setWeight(QFont::Normal);
    theme.styleSheet = buttonTheme() + CustomTheme::getInputTheme() + comboListTheme();
    return theme;
}

} // namespace

const AppTheme &CustomTheme::lightTheme()
{
    static const AppTheme s_theme = buildLightTheme();
    return s_theme;
}

QString CustomTheme::getInputTheme()
{
    const UIData::Colors &colors = UIData::colors();
    // The error rules come last: with the same specificity as :focus, the later rule wins, so a
    // field in error keeps its red border while focused.
    return QStringLiteral(R"(QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    background-color: %1;
    border: 1px solid %2;
    border-radius: %3px;
    padding: 10px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border-color: %4;
}
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"],
QAbstractSpinBox[error="true"], QComboBox[error="true"],
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus,
QAbstractSpinBox[error="true"]:focus, QComboBox[error="true"]:focus {
    border-color: %5;
}
QComboBox::drop-down {
    border: none;
    width: 28px;
}
QComboBox::down-arrow {
    image: url(:/assets/images/icons/chevron_down.svg);
    width: 14px;
    height: 14px;
}
)")
        .arg(UIData::css(colors.white), UIData::css(colors.border), QString::number(UIData::radius().small),
             UIData::css(colors.primary), UIData::css(colors.danger));
}

} // namespace quelmo
