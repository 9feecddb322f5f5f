#pragma once

// The screens over a stocked hotel: the screens fixture (loopback server, storage, theme, the
// root state container) with a clock standing on Wednesday 16 December 2026 at 09:00, the hotel
// "h1" of the signed-in user Awa with its group, a room type "Double" and a payment method "Cash",
// and helpers that store rooms, clients, reservations and payments as the synchronisation would.
// show(page) puts a page alone in a 1366 x 768 window.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "platform/clock.h"
#include "screens_fixture.h"
#include "base/helpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelmo::test {

class HotelScreensTest : public ScreensTest
{
protected:
    template<class F>
    static auto job(F f)
    {
        return await(db().run(std::move(f)));
    }

    static QDateTime at(int month, int day, int hour = 12, int minute = 0, int year = 2026)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

    void SetUp() override
    {
        ScreensTest::SetUp();
        const QString group = job([](sql::Connection &c) {
            return insert(c, GroupsCompanion{.name = Value(QStringLiteral("Groupe Teranga"))});
        });
        m_group = group;
        job([group](sql::Connection &c) {
            HotelsCompanion row{.name = Value(QStringLiteral("Hôtel Teranga")),
                                .type = Value(HotelType::hotel),
                                .groupId = Value(group)};
            row.id = Value(QStringLiteral("h1"));
            return insert(c, row);
        });
        const QString category = job([](sql::Connection &c) {
            return insert(c, RoomCategoriesCompanion{.label = Value(QStringLiteral("Chambres"))});
        });
        m_type = job([category](sql::Connection &c) {
            return insert(c, RoomTypesCompanion{.label = Value(QStringLiteral("Double")),
                                                .categoryId = Value(category)});
        });
        m_method = job([](sql::Connection &c) {
            return insert(c, PaymentMethodsCompanion{.label = Value(QStringLiteral("Cash"))});
        });
    }

    QString room(const QString &number, qint64 floor = 1) const
    {
        const QString type = m_type;
        return job([=](sql::Connection &c) {
            return insert(c, RoomsCompanion{.synced = Value(true),
                                            .number = Value(number),
                                            .price = Value(20000.0),
                                            .capacity = Value(2),
                                            .floor = Value(floor),
                                            .hkStatus = Value(HKStatus::clean),
                                            .occStatus = Value(OccupancyStatus::available),
                                            .typeId = Value(type),
                                            .hotelId = Value(QStringLiteral("h1"))});
        });
    }

    QString client(const QString &name) const
    {
        const QString group = m_group;
        return job([=](sql::Connection &c) {
            return insert(c,
                          ClientsCompanion{.synced = Value(true),
                                           .idNumber = Value(QStringLiteral("CNI-") + generateUuid().left(8)),
                                           .name = Value(name),
                                           .type = Value(ClientType::individual),
                                           .phone = Value(QStringLiteral("677000000")),
                                           .email = Value(QStringLiteral("client@example.org")),
                                           .fidelityStatus = Value(FidelityStatus::newClient),
                                           .preferences = Value(QString()),
                                           .groupId = Value(group)});
        });
    }

    static QString stay(const QString &roomId, const QString &clientId, const QDateTime &checkIn,
                        const QDateTime &checkOut, PaymentStatus status = PaymentStatus::pending,
                        bool cancelled = false, const QString &reference = {})
    {
        const QString ref = reference.isEmpty() ? QStringLiteral("R-") + generateUuid().left(8) : reference;
        return job([=](sql::Connection &c) {
            return insert(c, ReservationsCompanion{.reference = Value(ref),
                                                   .checkIn = Value(checkIn),
                                                   .checkOut = Value(checkOut),
                                                   .stayStatus = Value(StayStatus::expected),
                                                   .paymentStatus = Value(status),
                                                   .isCancelled = Value(cancelled),
                                                   .clientId = Value(clientId),
                                                   .roomId = Value(roomId)});
        });
    }

    QString payment(const QString &reservationId, double amount, const QDateTime &date) const
    {
        const QString method = m_method;
        return job([=](sql::Connection &c) {
            PaymentsCompanion row{.amount = Value(amount),
                                  .date = Value(date),
                                  .reservationId = Value(reservationId),
                                  .paymentMethodId = Value(method)};
            row.createdAt = Value(date);
            return insert(c, row);
        });
    }

    // Puts the page alone in a 1366 x 768 window and shows it.
    template<class W>
    W *show(W *page)
    {
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        installToastOverlay(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        drainEvents();
        return page;
    }

public:
    // The texts of the labels of a row, in the order they were laid out.
    static QStringList textsOf(const QWidget *row)
    {
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>())
            if (!label->text().isEmpty() || label->pixmap().isNull())
                texts.append(label->text());
        return texts;
    }

protected:
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
    ScopedClockOverride useClock{clock};
    QString m_group;
    QString m_type;
    QString m_method;
};

} // namespace quelmo::test
