#include "state/theme.h"
#include "base/ui_data.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QResource>
#include <QStyle>
#include <gtest/gtest.h>

using namespace quelmo;

TEST(UIData, enumerationColoursHaveTheirArgbValues)
{
    const UIData::Colors &colors = UIData::colors();
    const std::pair<QColor, QRgb> cases[] = {
        {colors.success, 0xFF0BA900},  {colors.danger, 0xFFFF574E}, {colors.warning, 0xFFFF9D00},
        {colors.primary, 0xFF258BFA},  {colors.violet, 0xFF7C3AED}, {colors.grey, 0xFF949597},
        {colors.darkGrey, 0xFFA9A9A9}, {colors.slate, 0xFF9AA3AD},  {colors.silver, 0xFFBFC7CE},
        {colors.gold, 0xFFD4AF37},
    };
    for (const auto &[color, argb] : cases)
        EXPECT_EQ(color.rgba(), argb) << std::hex << argb;
    EXPECT_EQ(colors.brandingGradient.from.alpha(), 38); // 15 %
    EXPECT_EQ(colors.brandingGradient.to.alpha(), 242);  // 95 %
    EXPECT_EQ(UIData::css(colors.primary), QStringLiteral("#258bfa"));
    EXPECT_EQ(colors.primaryGradient.toStyleSheet(),
              QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #005aee, stop:1 #258bfa)"));
}

TEST(CustomTheme, fontIsTheBundledLato)
{
    // Stored as they are: the font database reads them in place, with no copy on the heap.
    for (const char *file : {"Regular", "Medium", "Semibold", "Bold"}) {
        const QString path = QStringLiteral(":/fonts/Lato-%1.ttf").arg(QLatin1String(file));
        EXPECT_TRUE(QFile::exists(path)) << file;
        EXPECT_EQ(QResource(path).compressionAlgorithm(), QResource::NoCompression) << file;
    }
    const AppTheme &theme = CustomTheme::lightTheme();
    EXPECT_EQ(QFontInfo(theme.font).family(), QStringLiteral("Lato"));
    EXPECT_EQ(theme.font.pixelSize(), 14);
    EXPECT_EQ(theme.palette.color(QPalette::Window), UIData::colors().white);
    EXPECT_EQ(theme.palette.color(QPalette::Highlight), UIData::colors().primary);
}

namespace {

// The colour of the middle of a widget's left edge, as the style sheet paints it.
QColor leftBorderColour(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(0, image.height() / 2);
}

} // namespace

TEST(CustomTheme, styleSheetPaintsButtonsBlueAndErrorFieldsRed)
{
    qApp->setStyleSheet(CustomTheme::lightTheme().styleSheet);

    QPushButton button(QStringLiteral("Confirm"));
    button.resize(120, 40);
    const QImage face = button.grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, 3), UIData::colors().primary);

    QLineEdit edit;
    edit.resize(200, 40);
    EXPECT_EQ(leftBorderColour(edit), UIData::colors().border);

    edit.setProperty(CustomTheme::errorProperty, true);
    edit.style()->unpolish(&edit);
    edit.style()->polish(&edit);
    EXPECT_EQ(leftBorderColour(edit), UIData::colors().danger);

    edit.setProperty(CustomTheme::errorProperty, false);
    edit.style()->unpolish(&edit);
    edit.style()->polish(&edit);
    EXPECT_EQ(leftBorderColour(edit), UIData::colors().border);
    qApp->setStyleSheet(QString());
}

TEST(CustomTheme, errorBorderWinsOverTheFocusBorder)
{
    // Same specificity, so the later rule applies: the error rules must follow the focus rules.
    const QString input = CustomTheme::getInputTheme();
    const qsizetype focus = input.indexOf(QStringLiteral("QLineEdit:focus"));
    const qsizetype errorFocused = input.indexOf(QStringLiteral("QLineEdit[error=\"true\"]:focus"));
    ASSERT_GE(focus, 0);
    ASSERT_GT(errorFocused, focus);
    EXPECT_GT(input.indexOf(QStringLiteral("#ff574e"), errorFocused), errorFocused);
    EXPECT_TRUE(CustomTheme::lightTheme().styleSheet.contains(input));
}
