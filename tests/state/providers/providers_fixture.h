#pragma once

// The fixture of the data providers' tests: the application's services over test stand-ins
// (AppFixture), offline, with a clock standing on Wednesday 1 July 2026 at 09:00; one group with
// two hotels, a room type and a payment method; staff who sign in offline with one password; and a
// state container used as the screens use theirs.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "platform/clock.h"
#include "platform/crypto/bcrypt.h"
#include "platform/state/state.h"
#include "support/app_fixture.h"
#include "support/builders.h"
#include "base/helpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quelmo::test {

// Runs a notifier operation to its end while holding the notifier, as a screen's co_await does.
template<class N, class R, class... Params, class... Args>
QCoro::Task<void> call(std::shared_ptr<N> notifier, QCoro::Task<R> (N::*operation)(Params...), Args... args)
{
    co_await ((*notifier).*operation)(std::move(args)...);
}

class ProvidersTest : public AppFixture
{
protected:
    static QDateTime at(int month, int day, int hour = 12, int year = 2026)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        connectivity.setOnline(false);
        const StockedHotel stocked = seedHotel();
        m_group = stocked.group;
        m_hotel = stocked.hotel;
        m_otherHotel = hotel(QStringLiteral("Hôtel de la Plage"));
        m_type = stocked.roomType;
        m_method = stocked.method;
        m_manager = user(QStringLiteral("manager@hotel.test"), UserRole::manager, m_hotel);
        m_reception = user(QStringLiteral("reception@hotel.test"), UserRole::reception, m_hotel);
    }

    void TearDown() override
    {
        m_keep.clear();
        container.reset();
        AppFixture::TearDown();
    }

    QString hotel(const QString &name) const { return seed(HotelRow{.groupId = m_group, .name = name}); }

    // A live local user who signs in offline with `password`.
    static QString user(const QString &email, UserRole role, const QString &hotelId)
    {
        return seed(UserRow{.email = email, .hotelId = hotelId, .role = role});
    }
    static QString password() { return staffPassword(); }

    void signIn(const QString &email)
    {
        await(container->notifier(authUserProvider)->login(email, password()));
    }

    QString room(const QString &number, std::optional<QString> hotelId = std::nullopt) const
    {
        return seed(RoomRow{.number = number, .typeId = m_type, .hotelId = hotelId.value_or(m_hotel)});
    }

    QString client(const QString &idNumber) const { return seed(ClientRow{.idNumber = idNumber, .groupId = m_group}); }

    // A stored reservation (written directly, as the synchronisation's pull would).
    static QString stay(const QString &roomId, const QString &clientId, const QDateTime &checkIn,
                        const QDateTime &checkOut, bool cancelled = false)
    {
        return seed(StayRow{
            .roomId = roomId, .clientId = clientId, .checkIn = checkIn, .checkOut = checkOut, .cancelled = cancelled});
    }

    QString payment(const QString &reservationId, double amount, const QDateTime &date) const
    {
        return seed(
            PaymentRow{.reservationId = reservationId, .methodId = m_method, .amount = amount, .date = date});
    }

    // A reservation as the form hands it over: dates, room and a new client.
    ReservationModel entered(const QString &roomId, const QDateTime &checkIn, const QDateTime &checkOut,
                             const QString &idNumber = QStringLiteral("CNI-NEW")) const
    {
        return ReservationModel{.checkIn = checkIn,
                                .checkOut = checkOut,
                                .stayStatus = StayStatus::expected,
                                .paymentStatus = PaymentStatus::pending,
                                .roomId = roomId,
                                .client = ClientModel{.idNumber = idNumber,
                                                      .name = QStringLiteral("Binta Sow"),
                                                      .type = ClientType::individual,
                                                      .phone = QStringLiteral("690000001"),
                                                      .email = QStringLiteral("binta@example.org"),
                                                      .fidelityStatus = FidelityStatus::newClient,
                                                      .preferences = QString(),
                                                      .groupId = m_group}};
    }

    // A room the room form would hand over (its number not stored yet).
    RoomModel newRoom(const QString &number) const
    {
        return RoomModel{.number = number,
                         .price = 15000.0,
                         .capacity = 2,
                         .floor = 1,
                         .hkStatus = HKStatus::toInspect,
                         .typeId = m_type,
                         .hotelId = m_hotel};
    }

    // A task for the reception user on the room, from the manager, due on 2 July.
    TaskModel newTask(const QString &roomId, TaskStatus status) const
    {
        return TaskModel{.label = QStringLiteral("Réparer la douche"),
                         .description = QStringLiteral("Fuite"),
                         .status = status,
                         .priority = TaskPriority::urgent,
                         .dueDate = at(7, 2, 0),
                         .roomId = roomId,
                         .assigneeId = m_reception,
                         .assignerId = m_manager};
    }

    // Until every query sent so far has come back and told its providers (the worker runs jobs in
    // order): computed figures over watched queries are up to date then.
    static void drain()
    {
        job([](sql::Connection &) { return 0; });
        QCoreApplication::processEvents();
    }

    // Keeps the provider observed (as a screen's watch does) until the test ends.
    template<class P>
    void keep(const P &provider)
    {
        m_keep.push_back(container->listen(provider, [](const auto &, const auto &) {}));
    }

    // The provider's value once it has left loading (observed meanwhile); fails the test if it
    // never does.
    template<class P>
    typename P::Value settled(const P &provider)
    {
        const Subscription observed = container->listen(provider, [](const auto &, const auto &) {});
        EXPECT_TRUE(spinUntil([&] { return !container->read(provider).isLoading(); }));
        return container->read(provider);
    }

    // The provider's data once `done` holds for it (observed meanwhile).
    template<class P, class F>
    auto dataWhen(const P &provider, F done)
    {
        const Subscription observed = container->listen(provider, [](const auto &, const auto &) {});
        EXPECT_TRUE(spinUntil([&] {
            const auto value = container->read(provider);
            return value.hasValue() && !value.isLoading() && done(value.value());
        }));
        return container->read(provider).value();
    }

    ManualClock clock{QDateTime(QDate(2026, 7, 1), QTime(9, 0))};
    ScopedClockOverride useClock{clock};
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    QString m_group, m_hotel, m_otherHotel, m_type, m_method, m_manager, m_reception;

private:
    std::vector<Subscription> m_keep;
};

// The manager signed in, the current hotel loaded and watched.
class ManagerSignedInTest : public ProvidersTest
{
protected:
    void SetUp() override
    {
        ProvidersTest::SetUp();
        signIn(QStringLiteral("manager@hotel.test"));
        keep(hotelProvider);
        ASSERT_TRUE(settled(hotelProvider).hasValue());
    }
};

} // namespace quelmo::test
