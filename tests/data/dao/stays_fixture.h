#pragma once

// The fixture of the room, inventory, task and reservation tests: a fresh database with one group,
// hotel, acting user, room type and payment method, and a clock standing at a fixed local time.

#include "dao_fixture.h"

#include "base/helpers.h"

#include <QStringList>

#include <optional>

namespace quelmo::test {

// The ids of a list of models, in order.
template<class List>
QStringList idsOf(const List &models)
{
    QStringList ids;
    for (const auto &model : models)
        ids.append(model.id.value_or(QString()));
    return ids;
}

class StaysTest : public DaoTest
{
protected:
    // Noon on 10 March 2031, local time.
    static QDateTime at(int day, int hour = 12, int month = 3)
    {
        return QDateTime(QDate(2031, month, day), QTime(hour, 0));
    }

    void SetUp() override
    {
        DaoTest::SetUp();
        m_group = seedGroup();
        m_hotel = seedHotel(QStringLiteral("Hôtel du Lac"), m_group);
        m_actor = seedUser(QStringLiteral("admin@example.org"), m_hotel);
        m_category = seed(CategoryRow{});
        m_type = seedType(QStringLiteral("Double"), m_category);
        m_method = seedMethod();
    }

    static QString seedType(const QString &label, const QString &categoryId)
    {
        return seed(RoomTypeRow{.categoryId = categoryId, .label = label});
    }

    // A synchronised room of the hotel, of the fixture's type unless another is given.
    QString room(const QString &number, double price = 20000.0, std::optional<QString> typeId = std::nullopt,
                 std::optional<QString> hotelId = std::nullopt) const
    {
        return seed(RoomRow{.number = number,
                            .typeId = typeId.value_or(m_type),
                            .hotelId = hotelId.value_or(m_hotel),
                            .price = price});
    }

    QString client(const QString &idNumber) const { return seedClient(idNumber, m_group); }

    struct Stay
    {
        QDateTime checkIn;
        QDateTime checkOut;
        StayStatus status = StayStatus::expected;
        bool cancelled = false;
    };
    // A stored reservation of the room (bypassing the checks of the data access).
    static QString stay(const QString &roomId, const QString &clientId, const Stay &s,
                        const QString &reference = QString())
    {
        return seed(StayRow{.roomId = roomId,
                            .clientId = clientId,
                            .checkIn = s.checkIn,
                            .checkOut = s.checkOut,
                            .stayStatus = s.status,
                            .cancelled = s.cancelled,
                            .reference = reference});
    }

    ManualClock m_clock{at(10)};
    ScopedClockOverride m_useClock{m_clock};
    QString m_group, m_hotel, m_actor, m_category, m_type, m_method;
};

} // namespace quelmo::test
