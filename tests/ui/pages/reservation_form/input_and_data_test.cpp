/*
 * Tests the reservation form's field factories. buildInput makes a labelled input whose read-only
 * flag blocks typing and whose optional validator returns an error message or nothing; with no
 * validator, validation always passes. The isExpanded option decides whether inputs share the
 * row's spare width or keep their natural size. customData shows a labelled value wrapped to at
 * most maxLines lines, ending cut lines with an ellipsis, while value() still returns the full
 * text.
 */
#include "ui/pages/reservation_form/input_and_data.h"

#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

TEST(BuildInputTest, aReadOnlyFieldShowsItsTextAndAFieldWithoutValidatorNeverFails)
{
    QWidget window;
    CustomInput *input = buildInput(QStringLiteral("Reference"),
                                    {.text = QStringLiteral("26-AB3K-7"), .isReadOnly = true}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // keyClicks only reaches a focused widget, so the read-only check really types into it.
    input->lineEdit()->setFocus();
    QTest::keyClicks(input->lineEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(input->text(), QStringLiteral("26-AB3K-7"));
    EXPECT_EQ(input->label()->text(), QStringLiteral("Reference"));
    // Even an empty text passes validation, since no validator was given.
    input->setText(QString());
    EXPECT_TRUE(input->validate());
    EXPECT_FALSE(input->hasError());

    // Built without a parent, so it is deleted by hand at the end of the test.
    CustomInput *checked = buildInput(QStringLiteral("Name"), {.validator = [](const QString &text) {
                                          return text.isEmpty()
                                                     ? std::optional<QString>(QStringLiteral("Required"))
                                                     : std::nullopt;
                                      }});
    EXPECT_FALSE(checked->validate());
    EXPECT_EQ(checked->errorText(), QStringLiteral("Required"));
    delete checked;
}

TEST(BuildInputTest, expandedFieldsShareTheRowAndOthersKeepTheirNaturalWidth)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    CustomInput *a = buildInput(QStringLiteral("A"), {}, &row);
    CustomInput *b = buildInput(QStringLiteral("B"), {}, &row);
    CustomInput *natural = buildInput(QStringLiteral("C"), {.isExpanded = false}, &row);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(natural);
    // A row this wide leaves spare width, so the expanded inputs have room to grow past their
    // natural size.
    row.resize(1200, 100);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_NEAR(a->width(), b->width(), 1);
    EXPECT_GT(a->width(), natural->width());
    // The non-expanded input never grows beyond its size hint.
    EXPECT_LE(natural->width(), natural->sizeHint().width());
}

TEST(CustomDataTest, theValueKeepsToItsLinesAndAMissingValueShowsEmpty)
{
    const QString longText =
        QStringLiteral("Suite familiale vue sur le lac avec terrasse privée et salon (No 204)");
    struct Case
    {
        std::optional<int> maxLines;
        int expectedLines; // at 120 px
        bool elided;
    };
    // A line cap of 1 or 2 gives exactly that many lines, cut with an ellipsis; no cap lets the
    // text wrap past two lines uncut.
    for (const Case &c : {Case{1, 1, true}, Case{2, 2, true}, Case{std::nullopt, 0, false}}) {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        CustomData *data = customData(QStringLiteral("Space"), longText, {.maxLines = c.maxLines}, &window);
        layout->addWidget(data);
        // The narrow fixed width forces the long text to wrap.
        window.setFixedWidth(140);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QStringList lines = data->displayedValue().split(u'\n');
        if (c.expectedLines > 0)
            EXPECT_EQ(lines.size(), c.expectedLines) << data->displayedValue().toStdString();
        else
            EXPECT_GT(lines.size(), 2);
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.elided);
        EXPECT_EQ(data->value(), longText);
        EXPECT_EQ(data->label(), QStringLiteral("Space"));
    }
    // A missing value reads back as an empty string.
    CustomData *none =
        customData(QStringLiteral("Customer"), std::nullopt, {.forecColor = UIData::colors().primary});
    EXPECT_EQ(none->value(), QString());
    delete none;
}

} // namespace
