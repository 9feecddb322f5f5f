#include "ui/common/record_table.h"
#include "ui/pages/reception/reservation_list.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "base/ui_data.h"
#include "reception_fixture.h"
#include "support/record_clicks.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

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
        m_filterWatch = appContainer().listen(hostFilter, [](const auto &, const auto &) {});
        const QString room12 = room(QStringLiteral("12"));
        const QString room14 = room(QStringLiteral("14"));
        const QString awa = client(QStringLiteral("CNI-1"));
        arriving = stay(room12, awa, at(7, 1, 12), at(7, 3, 11));
        later = stay(room14, awa, at(7, 5, 12), at(7, 6, 11));
        cancelled = stay(room12, awa, at(7, 10, 12), at(7, 12, 11), /*cancelled*/ true);
        // Paid in full: 40 000 for two nights (the synchronisation brings the status with the row).
        payment(arriving, 40000, at(7, 1, 10));
        const QString paidId = arriving;
        job([paidId](sql::Connection &c) {
            return c.execute(QStringLiteral("UPDATE reservations SET payment_status = 'paid' WHERE id = ?"),
                             {paidId});
        });
    }

    void TearDown() override
    {
        m_filterWatch = Subscription();
        ReceptionTest::TearDown();
    }

    ReservationList *list(bool showFilters = true)
    {
        auto *widget = put(new ReservationList(showFilters, hostFilter));
        widget->setDatePicker([this](QWidget *, QDate, QDate, QDate, std::function<void(QDate)> chosen) {
            if (pickDay.isValid())
                chosen(pickDay);
        });
        EXPECT_TRUE(test::spinUntil([widget] { return !widget->isLoading(); }));
        return widget;
    }

    // The references of the rows shown, once the list has settled on `count` rows.
    static QStringList references(ReservationList *widget, int count)
    {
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

    // `count` more stays, "P-000" the first made.
    void manyStays(int count)
    {
        const QString room30 = room(QStringLiteral("30"));
        const QString guest = client(QStringLiteral("CNI-2"));
        job([=](sql::Connection &c) {
            for (int i = 0; i < count; ++i)
                insert(c, ReservationsCompanion{
                              .reference = Value(QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0'))),
                              .checkIn = Value(at(8, 1).addDays(i)),
                              .checkOut = Value(at(8, 2).addDays(i)),
                              .stayStatus = Value(StayStatus::expected),
                              .paymentStatus = Value(PaymentStatus::pending),
                              .isCancelled = Value(false),
                              .clientId = Value(guest),
                              .roomId = Value(room30)});
            return 0;
        });
    }

    QString arriving, later, cancelled;
    QDate pickDay;

private:
    Subscription m_filterWatch;
};

TEST_F(ReservationListTest, eachRowShowsTheTenCellsWithTheirColours)
{
    ReservationList *widget = list();
    ASSERT_EQ(references(widget, 3), refsOf({arriving, later, cancelled}));
    int paidRow = -1, cancelledRow = -1;
    for (int i = 0; i < widget->rowCount(); ++i) {
        if (widget->rowTexts(i).value(0) == *stored(arriving).reference)
            paidRow = i;
        if (widget->rowTexts(i).value(0) == *stored(cancelled).reference)
            cancelledRow = i;
    }
    ASSERT_GE(paidRow, 0);
    EXPECT_EQ(widget->rowTexts(paidRow),
              (QStringList{*stored(arriving).reference, QStringLiteral("Client CNI-1"),
                           QStringLiteral("Double"), QStringLiteral("12"), QStringLiteral("Jul 1"),
                           QStringLiteral("2 Nights"), QStringLiteral("Expected"), QStringLiteral("Active"),
                           QStringLiteral("40000 FCFA"), QStringLiteral("Paid")}));
    EXPECT_EQ(widget->cellColor(paidRow, 6), QColor(0xFF, 0x9D, 0x00));
    EXPECT_EQ(widget->cellColor(paidRow, 7), QColor(0x0B, 0xA9, 0x00));
    ASSERT_GE(cancelledRow, 0);
    EXPECT_EQ(widget->rowTexts(cancelledRow).value(7), QStringLiteral("Canceled"));
    EXPECT_EQ(widget->cellColor(cancelledRow, 7), QColor(0xFF, 0x57, 0x4E));

    // A cancelled reservation still opens its dialog.
    ASSERT_TRUE(test::clickRow(widget->table()->view(), cancelledRow));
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
    EXPECT_FALSE(widget->dateActionClears(DF::checkin));

    // A day chosen in the picker: that day at noon, in the field and in the host's filter.
    pickDay = QDate(2026, 7, 5);
    QTest::mouseClick(widget->dateField(DF::checkin), Qt::LeftButton);
    EXPECT_EQ(widget->dateField(DF::checkin)->text(), QStringLiteral("7/5/2026 12:00"));
    EXPECT_EQ(appContainer().read(hostFilter).checkin, at(7, 5, 12));
    EXPECT_TRUE(widget->dateActionClears(DF::checkin));
    EXPECT_EQ(references(widget, 1), refsOf({later}));
    widget->dateAction(DF::checkin)->trigger();
    EXPECT_TRUE(widget->dateField(DF::checkin)->text().isEmpty());
    EXPECT_FALSE(widget->dateActionClears(DF::checkin));
    EXPECT_EQ(appContainer().read(hostFilter).checkin, std::nullopt);
    EXPECT_EQ(references(widget, 3).size(), 3);

    // Payment status: "Paid" keeps the paid one; "All" lifts the condition.
    QComboBox *status = widget->paymentStatusBox();
    EXPECT_EQ(status->count(), 5);
    const int paid = status->findText(QStringLiteral("Paid"));
    status->setCurrentIndex(paid);
    Q_EMIT status->activated(paid);
    EXPECT_EQ(appContainer().read(hostFilter).paymentStatus, PaymentStatus::paid);
    EXPECT_EQ(references(widget, 1), refsOf({arriving}));
    status->setCurrentIndex(0);
    Q_EMIT status->activated(0);
    EXPECT_EQ(appContainer().read(hostFilter).paymentStatus, std::nullopt);
    EXPECT_EQ(references(widget, 3).size(), 3);

    // Search: part of a reference; the empty text keeps every reservation.
    const QString ref = *stored(later).reference;
    QTest::keyClicks(widget->searchField(), ref.mid(2, 4));
    EXPECT_EQ(appContainer().read(hostFilter).ref, ref.mid(2, 4));
    EXPECT_TRUE(references(widget, 1).contains(ref));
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
    EXPECT_EQ(widget->dateField(ReservationList::DateFilter::checkin), nullptr);
    auto *title = widget->findChild<QLabel *>(QStringLiteral("listTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Liste de réservation"));
    EXPECT_EQ(widget->searchField()->placeholderText(), QStringLiteral("Recherche..."));
    EXPECT_EQ(widget->paymentStatusBox()->itemText(0), QStringLiteral("Tout"));
    QTest::keyClicks(widget->searchField(), QStringLiteral("no such reference"));
    EXPECT_TRUE(test::spinUntil([widget] { return widget->rowCount() == 0; }));
    // No match: the header and no row, no message.
    EXPECT_TRUE(widget->errorText().isEmpty());
    EXPECT_FALSE(widget->isLoading());
}

// The rows are painted from a page of the list at a time: no widget per row, the first page
// alone at first, more as the table is scrolled, and never more than a few pages held.
TEST_F(ReservationListTest, rowsArePaintedAndReadAPageAtATime)
{
    constexpr int more = 397;
    manyStays(more);
    ReservationList *widget = list();
    RecordView *view = widget->table()->view();
    EXPECT_EQ(widget->rowCount(), 50) << "the first page only";
    EXPECT_EQ(widget->rows().pagesRead(), 0);
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty()) << "no widget per row";
    // The latest made first.
    EXPECT_EQ(widget->rowTexts(0).value(0), QStringLiteral("P-396"));

    EXPECT_EQ(test::scrollToEnd(view), more + 3);
    EXPECT_LE(widget->rows().pagesHeld(), RecordsModel::keptPages);
    EXPECT_GE(widget->rows().pagesRead(), 7);
    ASSERT_TRUE(test::spinUntil([&] { return !widget->rowTexts(more + 2).isEmpty(); }));
    EXPECT_EQ(widget->rowTexts(more).value(0), *stored(cancelled).reference);

    // A row of a page let go is read again when it shows.
    ASSERT_TRUE(test::showRow(view, 60));
    ASSERT_TRUE(test::spinUntil([&] { return !widget->rowTexts(60).isEmpty(); }));
    EXPECT_EQ(widget->rowTexts(60).value(0), QStringLiteral("P-336"));
    EXPECT_LE(widget->rows().pagesHeld(), RecordsModel::keptPages);
}

// Once the second half of the first page shows, the next page is read, before the end of the rows
// shows: it is there by the time the table is scrolled to it. A first screen reads nothing more.
// Beyond the first page, the next is read as soon as a row of the last page known shows.
TEST_F(ReservationListTest, theNextPageIsReadOnceTheSecondHalfOfThePageShows)
{
    manyStays(197);
    ReservationList *widget = list();
    RecordView *view = widget->table()->view();
    ASSERT_TRUE(test::showRow(view, 10));
    EXPECT_EQ(widget->rows().pagesRead(), 0);
    EXPECT_EQ(widget->rowCount(), 50);

    ASSERT_TRUE(test::showRow(view, 30));
    ASSERT_FALSE(view->viewport()->rect().intersects(view->visualRect(view->model()->index(49, 0))))
        << "the end of the rows known shows";
    EXPECT_TRUE(test::spinUntil([&] { return widget->rowCount() == 100; })) << widget->rowCount();
    EXPECT_EQ(widget->rows().pagesRead(), 1);
    EXPECT_EQ(widget->rowTexts(50).value(0), QStringLiteral("P-146"));

    // The first rows of the second page: the third is read already.
    ASSERT_TRUE(test::showRow(view, 55));
    ASSERT_FALSE(view->viewport()->rect().intersects(view->visualRect(view->model()->index(75, 0))));
    EXPECT_TRUE(test::spinUntil([&] { return widget->rowCount() == 150; })) << widget->rowCount();
    EXPECT_EQ(widget->rows().pagesRead(), 2);
}

// The rows stand one under the other, each as high as the rows' style and as wide as the table,
// on every page that arrives, and the table scrolls to the bottom of the last.
TEST_F(ReservationListTest, rowsStandOneUnderTheOtherOnEveryPage)
{
    manyStays(120);
    ReservationList *widget = list();
    RecordView *view = widget->table()->view();
    ASSERT_EQ(test::scrollToEnd(view), 123);
    const int height = view->rowStyle().height;
    for (int row : {0, 1, 49, 50, 99, 122}) {
        ASSERT_TRUE(test::showRow(view, row));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        EXPECT_EQ(rect.top() + view->verticalScrollBar()->value(), row * height) << row;
        EXPECT_EQ(rect.size(), QSize(view->viewport()->width(), height)) << row;
    }
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 123 * height - view->viewport()->height());
}

// A reservation that another screen or the synchronisation writes shows in the open list by
// itself, first, as the latest made.
TEST_F(ReservationListTest, aReservationWrittenElsewhereShowsAtOnce)
{
    ReservationList *widget = list();
    ASSERT_EQ(references(widget, 3).size(), 3);
    const QString pulled =
        stay(room(QStringLiteral("16")), client(QStringLiteral("CNI-9")), at(7, 20), at(7, 22));
    ASSERT_TRUE(test::spinUntil([&] { return widget->rowCount() == 4; }));
    EXPECT_EQ(widget->rowTexts(0).value(0), *stored(pulled).reference);
}

// The search finds its text as typed: "_" and "%" are characters, not wildcards.
// A stay's amount is what it comes to, as its dialog says: the room after the discount and the
// booked extras (which the discount leaves whole).
TEST_F(ReservationListTest, theAmountIsWhatTheStayComesToAsItsDialogSays)
{
    const QString laterId = later;
    job([laterId](sql::Connection &c) {
        return c.execute(QStringLiteral("UPDATE reservations SET discount = 10 WHERE id = ?"), {laterId});
    });
    extra(later, QStringLiteral("Breakfast"));
    ReservationList *widget = list();
    ASSERT_EQ(references(widget, 3).size(), 3);
    int row = -1;
    for (int i = 0; i < widget->rowCount(); ++i)
        if (widget->rowTexts(i).value(0) == *stored(later).reference)
            row = i;
    ASSERT_GE(row, 0);
    // One night at 20 000 less 10 %, and the extra at 1 000.
    EXPECT_EQ(widget->rowTexts(row).value(8), QStringLiteral("19000 FCFA"));

    ASSERT_TRUE(test::clickRow(widget->table()->view(), row));
    ASSERT_TRUE(test::spinUntil([] {
        auto *dialog = openDialog<ReservationDialog>();
        return dialog && dialog->modal();
    }));
    EXPECT_EQ(openDialog<ReservationDialog>()->modal()->totalText(), widget->rowTexts(row).value(8));
}

TEST_F(ReservationListTest, theSearchTakesItsTextAsTyped)
{
    const QString room18 = room(QStringLiteral("18"));
    const QString guest = client(QStringLiteral("CNI-3"));
    for (const QString &reference : {QStringLiteral("AB_1"), QStringLiteral("ABX1")})
        job([=](sql::Connection &c) {
            return insert(c, ReservationsCompanion{.reference = Value(reference),
                                                   .checkIn = Value(at(9, reference.size())),
                                                   .checkOut = Value(at(9, reference.size() + 1)),
                                                   .stayStatus = Value(StayStatus::expected),
                                                   .paymentStatus = Value(PaymentStatus::pending),
                                                   .isCancelled = Value(reference == u"ABX1"),
                                                   .clientId = Value(guest),
                                                   .roomId = Value(room18)});
        });
    ReservationList *widget = list();
    QTest::keyClicks(widget->searchField(), QStringLiteral("b_1"));
    EXPECT_EQ(references(widget, 1), QStringList{QStringLiteral("AB_1")});
    widget->searchField()->setText(QStringLiteral("%"));
    EXPECT_TRUE(test::spinUntil([widget] { return widget->rowCount() == 0; }));
}

// At 1366 x 768 nothing that identifies or counts is cut: references, numbers, amounts and the
// column titles show whole; a long guest name ends with an ellipsis and shows whole as a tooltip.
TEST_F(ReservationListTest, referencesAndAmountsShowWholeAndLongNamesAsTooltips)
{
    const QString longName = QStringLiteral("Marie-Christine Abena Nkoulou Ebolowa de la Sanaga Maritime, "
                                            "Société Camerounaise des Hôtels et du Tourisme de Kribi Centre");
    const QString group = m_group;
    const QString guest = job([=](sql::Connection &c) {
        return insert(c, ClientsCompanion{.idNumber = Value(QStringLiteral("CNI-77")),
                                          .name = Value(longName),
                                          .type = Value(ClientType::individual),
                                          .phone = Value(QStringLiteral("690000000")),
                                          .email = Value(QStringLiteral("m@example.org")),
                                          .fidelityStatus = Value(FidelityStatus::gold),
                                          .preferences = Value(QString()),
                                          .groupId = Value(group)});
    });
    const QString long1 = stay(room(QStringLiteral("1208")), guest, at(7, 2), at(7, 30));
    payment(long1, 12345678, at(7, 2));
    for (bool french : {false, true}) {
        AppLocalizations::setCurrent(french ? this->french : english);
        ReservationList *widget = list();
        widget->window()->resize(1366, 768);
        test::drainEvents();
        ASSERT_EQ(references(widget, 4).size(), 4);
        RecordView *view = widget->table()->view();
        const RowGeometry row = view->rowGeometry(0);
        const QStringList texts = widget->rowTexts(0);
        const QFontMetrics metrics([&] {
            QFont font = view->font();
            font.setPixelSize(UIData::sizes().small);
            return font;
        }());
        ASSERT_EQ(row.cells.size(), 10);
        for (int column : {0, 3, 8}) {
            for (const QString &word : texts.value(column).split(QLatin1Char(' ')))
                EXPECT_LE(metrics.horizontalAdvance(word), row.cells[column].width()) << word.toStdString();
        }
        bool nameTip = false;
        for (const RowTarget &tip : row.tips) {
            nameTip = nameTip || tip.toolTip == longName;
            EXPECT_FALSE(tip.toolTip == texts.value(0) || tip.toolTip == texts.value(8)) << "never cut";
        }
        EXPECT_TRUE(nameTip);
        TableHeader *header = widget->table()->header();
        const QFontMetrics titleMetrics(header->titleFont());
        const QList<QRect> titles = header->titleRects();
        for (qsizetype i = 0; i < header->titles().size(); ++i)
            for (const QString &word : header->titles()[i].split(QLatin1Char(' ')))
                EXPECT_LE(titleMetrics.horizontalAdvance(word), titles[i].width()) << word.toStdString();
        delete widget;
    }
}

} // namespace
