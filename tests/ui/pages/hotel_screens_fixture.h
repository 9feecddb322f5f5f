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
#include "support/builders.h"
#include "base/helpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelmo::test {

class HotelScreensTest : public ScreensTest
{
protected:
    static QDateTime at(int month, int day, int hour = 12, int minute = 0, int year = 2026)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

    void SetUp() override
    {
        ScreensTest::SetUp();
        const StockedHotel stocked = seedHotel({.groupName = QStringLiteral("Groupe Teranga"),
                                                 .hotelName = QStringLiteral("Hôtel Teranga"),
                                                 .hotelId = QStringLiteral("h1")});
        m_group = stocked.group;
        m_type = stocked.roomType;
        m_method = stocked.method;
    }

    QString room(const QString &number, qint64 floor = 1) const
    {
        return seed(RoomRow{.number = number, .typeId = m_type, .hotelId = QStringLiteral("h1"), .floor = floor});
    }

    QString client(const QString &name) const
    {
        return seed(ClientRow{.idNumber = QStringLiteral("CNI-") + generateUuid().left(8),
                              .groupId = m_group,
                              .name = name,
                              .fidelityStatus = FidelityStatus::newClient,
                              .preferences = QString()});
    }

    static QString stay(const QString &roomId, const QString &clientId, const QDateTime &checkIn,
                        const QDateTime &checkOut, PaymentStatus status = PaymentStatus::pending,
                        bool cancelled = false, const QString &reference = {})
    {
        return seed(StayRow{.roomId = roomId,
                            .clientId = clientId,
                            .checkIn = checkIn,
                            .checkOut = checkOut,
                            .paymentStatus = status,
                            .cancelled = cancelled,
                            .reference = reference});
    }

    QString payment(const QString &reservationId, double amount, const QDateTime &date) const
    {
        return seed(PaymentRow{
            .reservationId = reservationId, .methodId = m_method, .amount = amount, .date = date, .createdAt = date});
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
