// The reservation form's Summary on the pricing step at the desktops' sizes (1366 x 768 and
// 1920 x 1080), in English and in French, with a long room type and every extra chosen: each line
// shows whole, as painted.

#include "reservation_form_fixture.h"

#include "ui/common/elided_label.h"
#include "ui/common/lines_label.h"
#include "ui/pages/painted_texts.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "ui/pages/reservation_form/summary.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace quelmo;
using quelmo::test::drainEvents;

namespace {

class SummarySizesTest : public test::ReservationFormTest
{
protected:
    void SetUp() override
    {
        ReservationFormTest::SetUp();
        job([](sql::Connection &c) {
            c.execute(QStringLiteral("UPDATE room_types SET label = 'Chambre double supérieure'"));
            for (const QString &label : {QStringLiteral("Petit-déjeuner"), QStringLiteral("Navette aéroport"),
                                         QStringLiteral("Blanchisserie")}) {
                insert(c, ExtrasCompanion{.label = Value(label),
                                          .price = Value(2500.0),
                                          .hotelId = Value(QStringLiteral("h1"))});
            }
            return 0;
        });
    }

    static Summary *summaryOf(ReservationForm *form)
    {
        for (Summary *summary : form->findChildren<Summary *>())
            if (summary->isVisibleTo(form))
                return summary;
        return nullptr;
    }

    // Taps every extra chip once (each tap rebuilds the chips).
    static void chooseEveryExtra(ReservationForm *form)
    {
        const auto chips = [form] {
            return form->extrasChips()->findChildren<QWidget *>(QStringLiteral("extraChip"));
        };
        ASSERT_TRUE(test::spinUntil([&] { return chips().size() == 5; }));
        for (int k = 0; k < 5; ++k) {
            QWidget *chip = chips().at(k);
            QTest::mouseClick(chip, Qt::LeftButton);
            drainEvents();
        }
        ASSERT_EQ(draft().extras.value_or(QList<ExtraModel>()).size(), 5);
    }
};

TEST_F(SummarySizesTest, everyLineOfTheSummaryShowsWholeWithSeveralExtrasAndALongRoomType)
{
    const std::pair<const char *, QSize> sizes[] = {{"1366x768", {1366, 768}}, {"1920x1080", {1920, 1080}}};
    for (const auto &[name, size] : sizes) {
        for (const AppLocalizations *loc : {&english, &french}) {
            SCOPED_TRACE(testing::Message() << name << " in " << loc->localeName().toStdString());
            host.reset();
            window.reset();
            resetAppRouterForTesting();
            AppLocalizations::setCurrent(*loc);
            windowSize = size;
            start(QStringLiteral("/home"));
            ReservationForm *form = open();
            ASSERT_NE(form, nullptr);
            reachPricing(form);
            chooseEveryExtra(form);
            for (int turn = 0; turn < 5; ++turn) {
                drainEvents();
                QTest::qWait(10);
            }
            Summary *summary = summaryOf(form);
            ASSERT_NE(summary, nullptr);

            // Every value whole: nothing cut at the end nor left out.
            for (const CustomData *data : summary->findChildren<CustomData *>())
                EXPECT_EQ(data->displayedValue().split(u'\n').join(u' '), data->value())
                    << data->label().toStdString();
            // Every line as high as its text: no bottom cut off.
            for (const ElidedLabel *label : summary->findChildren<ElidedLabel *>()) {
                EXPECT_FALSE(label->isElided()) << label->text().toStdString();
                EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
            }
            for (const LinesLabel *label : summary->findChildren<LinesLabel *>()) {
                EXPECT_FALSE(label->isCut()) << label->text().toStdString();
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            }
            // The panel as high as its lines need; whole in view at 1920 x 1080; at 1366 x 768,
            // where it is higher than its column, what is below comes into view by scrolling.
            EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
            QScrollArea *column = nullptr;
            for (QWidget *above = summary->parentWidget(); above && !column; above = above->parentWidget())
                column = qobject_cast<QScrollArea *>(above);
            ASSERT_NE(column, nullptr);
            const int hidden = std::max(0, summary->height() - column->viewport()->height());
            EXPECT_EQ(column->verticalScrollBar()->maximum(), hidden);
            if (size.height() >= 1080) {
                EXPECT_EQ(hidden, 0);
            }
            const QRect inView(column->viewport()->mapTo(window.get(), QPoint(0, 0)), column->viewport()->size());
            EXPECT_TRUE(window->rect().contains(inView));

            // What is painted: the room with its number, each extra, the total.
            test::PaintedTexts painted(summary->size());
            summary->render(&painted);
            const QString texts = painted.texts().join(u' ');
            EXPECT_TRUE(texts.contains(QStringLiteral("(No 101)"))) << texts.toStdString();
            for (const QString &extra : {QStringLiteral("Breakfast"), QStringLiteral("Spa"),
                                         QStringLiteral("Petit-déjeuner"), QStringLiteral("Navette"),
                                         QStringLiteral("aéroport"), QStringLiteral("Blanchisserie")})
                EXPECT_TRUE(texts.contains(extra)) << extra.toStdString() << " in " << texts.toStdString();
            EXPECT_TRUE(texts.contains(loc->pick(u"Nuits", u"Nights"))) << texts.toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("37500 FCFA"))) << texts.toStdString();
            form->close();
            drainEvents();
        }
    }
}

} // namespace
