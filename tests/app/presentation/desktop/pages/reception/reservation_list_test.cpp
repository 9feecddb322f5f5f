/*
 * Tests ReservationList, the reception widget that lists reservations and narrows them through a
 * shared filter kept in the app container. The fixture holds a listener on hostFilter for the
 * whole test. It seeds three stays for one client: one paid in full, one later and one cancelled.
 * It also replaces the date picker with a stub that answers pickDay. list() builds the widget and
 * waits for its first load. references() waits for a row count and returns the sorted first cells,
 * which refsOf() matches against the stored references of the given ids.
 */
#include "app/presentation/desktop/common/decorated_box.h"
#include "app/presentation/desktop/pages/reception/reservation_list.h"
#include "app/presentation/desktop/pages/reception/reservation_modal.h"
#include "reception_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace quelmo;

namespace {

// The host's filter, as the reception page owns it.
const ReservationFilterProvider hostFilter(ReservationFilter{}, state::AutoDispose);

class ReservationListTest : public test::ReceptionTest
{
protected:
    void SetUp() override
    {
        ReceptionTest::SetUp();
        // Keeps hostFilter, declared AutoDispose, listened to from SetUp until TearDown.
        m_filterWatch = appContainer().listen(hostFilter, [](const auto &, const auto &) {});
        const QString room12 = room(QStringLiteral("12"));
        const QString room14 = room(QStringLiteral("14"));
        const QString awa = client(QStringLiteral("CNI-1"));
        arriving = stay(room12, awa, at(7, 1, 12), at(7, 3, 11));
        later = stay(room14, awa, at(7, 5, 12), at(7, 6, 11));
        // The third stay reuses room 12 on later days and is flagged cancelled.
        cancelled = stay(room12, awa, at(7, 10, 12), at(7, 12, 11), /*cancelled*/ true);
        // Paid in full: 40 000 for two nights (the synchronisation brings the status with the row).
        payment(arriving, 40000, at(7, 1, 10));
        const QString paidId = arriving;
        // Writes the paid status onto the stored row by SQL instead of deriving it from the
        // payment.
        job([paidId](sql::Connection &c) {
            return c.execute(QStringLiteral("UPDATE reservations SET payment_status = 'paid' WHERE id = ?"),
                             {paidId});
        });
    }

    void TearDown() override
    {
        // Drops the listener before the base teardown runs.
        m_filterWatch = Subscription();
        ReceptionTest::TearDown();
    }

    ReservationList *list(bool showFilters = true)
    {
        auto *widget = put(new ReservationList(showFilters, hostFilter));
        // The stub ignores the parent and the three dates. It calls back only when pickDay is
        // valid, so a click without a chosen day leaves the field as it was.
        widget->setDatePicker([this](QWidget *, QDate, QDate, QDate, std::function<void(QDate)> chosen) {
            if (pickDay.isValid())
                chosen(pickDay);
        });
        // EXPECT rather than ASSERT, so the widget is returned even if loading never ends.
        EXPECT_TRUE(test::spinUntil([widget] { return !widget->isLoading(); }));
        return widget;
    }

    // The references of the rows shown, once the list has settled on `count` rows.
    static QStringList references(ReservationList *widget, int count)
    {
        // The row count actually reached is streamed on failure.
        EXPECT_TRUE(test::spinUntil([&] { return widget->rowCount() == count; })) << widget->rowCount();
        QStringList refs;
        for (int i = 0; i < widget->rowCount(); ++i)
            refs.append(widget->rowTexts(i).value(0));
        refs.sort();
        return refs;
    }

    QStringList refsOf(QStringList ids) const
    {
        QStringList refs;
        for (const QString &id : ids)
            refs.append(*stored(id).reference);
        refs.sort();
        return refs;
    }

    QString arriving, later, cancelled;
    QDate pickDay;

private:
    Subscription m_filterWatch;
};

TEST_F(ReservationListTest, eachRowShowsTheTenCellsWithTheirColours)
{
    ReservationList *widget = list();
    // All three stays are listed, the cancelled one included.
    ASSERT_EQ(references(widget, 3), refsOf({arriving, later, cancelled}));
    int paidRow = -1, cancelledRow = -1;
    for (int i = 0; i < widget->rowCount(); ++i) {
        if (widget->rowTexts(i).value(0) == *stored(arriving).reference)
            paidRow = i;
        if (widget->rowTexts(i).value(0) == *stored(cancelled).reference)
            cancelledRow = i;
    }
    ASSERT_GE(paidRow, 0);
    // The stay runs from noon on 7/1 to 11:00 on 7/3, counted as 2 nights, and its amount cell
    // shows the 40000 payment.
    EXPECT_EQ(widget->rowTexts(paidRow),
              (QStringList{*stored(arriving).reference, QStringLiteral("Client CNI-1"),
                           QStringLiteral("Double"), QStringLiteral("12"), QStringLiteral("Jul 1"),
                           QStringLiteral("2 Nights"), QStringLiteral("Expected"), QStringLiteral("Active"),
                           QStringLiteral("40000 FCFA"), QStringLiteral("Paid")}));
    // Cells 6 and 7 carry their own colours, and the cancelled row's cell 7 takes a third one.
    EXPECT_EQ(widget->cellColor(paidRow, 6), QColor(0xFF, 0x9D, 0x00));
    EXPECT_EQ(widget->cellColor(paidRow, 7), QColor(0x0B, 0xA9, 0x00));
    ASSERT_GE(cancelledRow, 0);
    EXPECT_EQ(widget->rowTexts(cancelledRow).value(7), QStringLiteral("Canceled"));
    EXPECT_EQ(widget->cellColor(cancelledRow, 7), QColor(0xFF, 0x57, 0x4E));

    // A cancelled reservation still opens its dialog.
    QTest::mouseClick(widget->row(cancelledRow), Qt::LeftButton);
    // The dialog and its modal may appear after the click returns, so both are awaited.
    ASSERT_TRUE(test::spinUntil([] {
        auto *dialog = openDialog<ReservationDialog>();
        return dialog && dialog->modal();
    }));
    EXPECT_EQ(openDialog<ReservationDialog>()->reservationId(), cancelled);
    EXPECT_EQ(openDialog<ReservationDialog>()->modal()->statusBadgeText(), QStringLiteral("Canceled"));
}

TEST_F(ReservationListTest, theFiltersNarrowTheHostsFilterAndClearAgain)
{
    ReservationList *widget = list();
    using DF = ReservationList::DateFilter;
    // Before any day is chosen, the check-in field's action does not clear.
    EXPECT_FALSE(widget->dateActionClears(DF::checkin));

    // A day chosen in the picker: that day at noon, in the field and in the host's filter.
    pickDay = QDate(2026, 7, 5);
    // The click opens the stubbed picker, which answers pickDay at once; the widget keeps that day
    // at 12:00.
    QTest::mouseClick(widget->dateField(DF::checkin), Qt::LeftButton);
    EXPECT_EQ(widget->dateField(DF::checkin)->text(), QStringLiteral("7/5/2026 12:00"));
    EXPECT_EQ(appContainer().read(hostFilter).checkin, at(7, 5, 12));
    EXPECT_TRUE(widget->dateActionClears(DF::checkin));
    // Only the later stay arrives on 7/5.
    EXPECT_EQ(references(widget, 1), refsOf({later}));
    // The action now clears both the field and the host's check-in.
    widget->dateAction(DF::checkin)->trigger();
    EXPECT_TRUE(widget->dateField(DF::checkin)->text().isEmpty());
    EXPECT_FALSE(widget->dateActionClears(DF::checkin));
    EXPECT_EQ(appContainer().read(hostFilter).checkin, std::nullopt);
    EXPECT_EQ(references(widget, 3).size(), 3);

    // Payment status: "Paid" keeps the paid one; "All" lifts the condition.
    QComboBox *status = widget->paymentStatusBox();
    // Five entries, with "All" at index 0.
    EXPECT_EQ(status->count(), 5);
    const int paid = status->findText(QStringLiteral("Paid"));
    status->setCurrentIndex(paid);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand.
    Q_EMIT status->activated(paid);
    EXPECT_EQ(appContainer().read(hostFilter).paymentStatus, PaymentStatus::paid);
    EXPECT_EQ(references(widget, 1), refsOf({arriving}));
    status->setCurrentIndex(0);
    Q_EMIT status->activated(0);
    EXPECT_EQ(appContainer().read(hostFilter).paymentStatus, std::nullopt);
    EXPECT_EQ(references(widget, 3).size(), 3);

    // Search: part of a reference; the empty text keeps every reservation.
    const QString ref = *stored(later).reference;
    // A four-character slice of the later stay's reference must match that single row.
    QTest::keyClicks(widget->searchField(), ref.mid(2, 4));
    EXPECT_EQ(appContainer().read(hostFilter).ref, ref.mid(2, 4));
    EXPECT_TRUE(references(widget, 1).contains(ref));
    // Clearing leaves an empty string in the filter rather than nullopt, and all three rows
    // return.
    widget->searchField()->clear();
    EXPECT_EQ(appContainer().read(hostFilter).ref, QString());
    EXPECT_EQ(references(widget, 3).size(), 3);

    // A filter set by the host (the "Arrivals" tile) shows in the field.
    appContainer().set(hostFilter, ReservationFilter{.checkin = at(7, 1, 12)});
    test::drainEvents();
    EXPECT_EQ(widget->dateField(DF::checkin)->text(), QStringLiteral("7/1/2026 12:00"));
    EXPECT_EQ(references(widget, 1), refsOf({arriving}));
}

TEST_F(ReservationListTest, withoutFiltersTheTitleTakesTheirPlaceAndSearchStillNarrows)
{
    AppLocalizations::setCurrent(french);
    ReservationList *widget = list(/*showFilters*/ false);
    // Without filters no date field is built, and a title takes the filters' place.
    EXPECT_EQ(widget->dateField(ReservationList::DateFilter::checkin), nullptr);
    auto *title = widget->findChild<QLabel *>(QStringLiteral("listTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Liste de réservation"));
    EXPECT_EQ(widget->searchField()->placeholderText(), QStringLiteral("Recherche..."));
    EXPECT_EQ(widget->paymentStatusBox()->itemText(0), QStringLiteral("Tout"));
    // A search matching nothing ends with zero rows, no error text and no loading.
    QTest::keyClicks(widget->searchField(), QStringLiteral("no such reference"));
    EXPECT_TRUE(test::spinUntil([widget] { return widget->rowCount() == 0; }));
    // No match: the header and no row, no message.
    EXPECT_TRUE(widget->errorText().isEmpty());
    EXPECT_FALSE(widget->isLoading());
}

} // namespace
