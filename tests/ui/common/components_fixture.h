#pragma once

#include "state/theme.h"
#include "base/l10n/app_localizations.h"
#include "base/ui_data.h"
#include "platform/widgets/focus_ring.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quelmo::test {

// A shown window under the application's theme, with the English localisations active; each test
// that switches the language gets English back afterwards.
class ComponentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const AppTheme &theme = CustomTheme::lightTheme();
        qApp->setPalette(theme.palette);
        qApp->setFont(theme.font);
        qApp->setStyleSheet(theme.styleSheet);
        widgets::installFocusRing(UIData::colors().navy);
        AppLocalizations::setCurrent(english);
        window.setGeometry(100, 80, 900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override { AppLocalizations::setCurrent(english); }

    // The process-wide objects: the active localisations must outlive the test.
    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &french = lookupAppLocalizations(QStringLiteral("fr"));
    QWidget window;
};

} // namespace quelmo::test
