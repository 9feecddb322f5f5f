#include "ui/common/choice_field.h"
#include "components_fixture.h"
#include "state/theme.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace quelmo;

namespace {

class ChoiceFieldTest : public test::ComponentsTest
{
protected:
    // The user picks the entry at `index`, as a click in the open list does.
    static void pick(ChoiceField &field, int index)
    {
        field.comboBox()->setCurrentIndex(index);
        Q_EMIT field.comboBox()->activated(index);
    }

    const QList<Choice> rooms{{QStringLiteral("101"), QStringLiteral("r1")},
                              {QStringLiteral("102"), QStringLiteral("r2")}};
};

// One signal, only when the chosen value really changes: by the user or by code, never when the
// entries are replaced and never when the same entry is chosen again.
TEST_F(ChoiceFieldTest, signalsOnlyWhenTheValueChanges)
{
    ChoiceField field(QStringLiteral("Room"), &window);
    QSignalSpy changes(&field, &ChoiceField::valueChanged);
    field.setChoices(rooms);
    EXPECT_FALSE(field.value().isValid());

    pick(field, 1);
    pick(field, 1);
    field.setValue(QStringLiteral("r2"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0), QVariant(QStringLiteral("r2")));

    // Replaced entries keep the chosen value while it is still offered, silently.
    field.setChoices({rooms.at(1), {QStringLiteral("103"), QStringLiteral("r3")}});
    EXPECT_EQ(field.value(), QVariant(QStringLiteral("r2")));
    field.setChoices({rooms.at(0)});
    EXPECT_FALSE(field.value().isValid());
    // A value named with the entries is chosen at once, also silently.
    field.setChoices(rooms, QVariant(QStringLiteral("r1")));
    EXPECT_EQ(field.value(), QVariant(QStringLiteral("r1")));
    EXPECT_EQ(changes.size(), 1);

    field.setValue(QStringLiteral("r2"));
    field.setValue(QVariant());
    ASSERT_EQ(changes.size(), 3);
    EXPECT_FALSE(changes.at(2).at(0).isValid());
}

// The required check and a check of its own, with the message and the red border; after a failed
// check every change checks again. The line of the message is kept while the field has a check.
TEST_F(ChoiceFieldTest, checksShowTheirMessageAndClearOnAGoodChoice)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        ChoiceField field(QStringLiteral("Room"), &window);
        field.setChoices(rooms);
        field.setRequired(true);
        field.setCheck([](const QVariant &value) -> std::optional<QString> {
            if (value == QVariant(QStringLiteral("r2")))
                return QStringLiteral("Room 102 is closed");
            return std::nullopt;
        });
        field.show();
        const int height = field.sizeHint().height();

        EXPECT_FALSE(field.validate());
        EXPECT_EQ(field.errorText(), loc->fieldRequired());
        EXPECT_TRUE(field.comboBox()->property(CustomTheme::errorProperty).toBool());
        EXPECT_EQ(field.sizeHint().height(), height);

        pick(field, 1);
        EXPECT_EQ(field.errorText(), QStringLiteral("Room 102 is closed"));
        pick(field, 0);
        EXPECT_EQ(field.errorText(), std::nullopt);
        EXPECT_FALSE(field.comboBox()->property(CustomTheme::errorProperty).toBool());
        EXPECT_TRUE(field.validate());
    }
}

// While its entries load, the spinner or the read's failure stands in the list's place; the next
// entries bring the list back.
TEST_F(ChoiceFieldTest, loadingAndAFailedReadStandInTheListsPlace)
{
    ChoiceField field(QStringLiteral("Type"), &window);
    auto *stack = field.findChild<QStackedWidget *>();
    ASSERT_NE(stack, nullptr);
    field.showLoading();
    EXPECT_NE(stack->currentWidget(), field.comboBox());
    field.showLoadError(QStringLiteral("The local database is damaged."));
    EXPECT_NE(stack->currentWidget(), field.comboBox());
    field.setChoices(rooms);
    EXPECT_EQ(stack->currentWidget(), field.comboBox());
}

} // namespace
