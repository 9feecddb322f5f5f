#pragma once

// The reception's widgets over a real database in a temporary folder (the providers' fixture:
// offline, the clock on Wednesday 1 July 2026 at 09:00, a hotel with a room type and the payment
// method "Cash"), in a root state container of their own, under the application's theme, in a
// 1366 x 768 window with the toast overlay; the manager signed in.

#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "base/log_service.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/toasts.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/app_router.h"
#include "state/theme.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/toast_overlay.h"
#include "state/providers/providers_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace quelmo::test {

class ReceptionTest : public ProvidersTest
{
protected:
    void SetUp() override
    {
        ProvidersTest::SetUp();
        const AppTheme &theme = CustomTheme::lightTheme();
        qApp->setPalette(theme.palette);
        qApp->setFont(theme.font);
        qApp->setStyleSheet(theme.styleSheet);
        AppLocalizations::setCurrent(english);
        LogService::setDocumentsFolderOverride(dir.path());
        await(LogService::init());
        await(appContainer()
                  .notifier(authUserProvider)
                  ->login(QStringLiteral("manager@hotel.test"), password()));
        m_hotelWatch = appContainer().listen(hotelProvider, [](const auto &, const auto &) {});
        ASSERT_TRUE(spinUntil([] {
            const auto hotel = appContainer().read(hotelProvider);
            return hotel.hasValue() && !hotel.isLoading() && hotel.value().has_value();
        }));
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        column = new QVBoxLayout(window.get());
        installToastOverlay(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The dialogs opened over the window go with it; any other goes here.
        window.reset();
        QList<QPointer<QDialog>> dialogs;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialogs.append(dialog);
        for (const QPointer<QDialog> &dialog : dialogs)
            delete dialog.data();
        drainEvents();
        resetAppRouterForTesting();
        m_hotelWatch = Subscription();
        scope.reset();
        drainEvents();
        LogService::setDocumentsFolderOverride(QString());
        AppLocalizations::setCurrent(english);
        ProvidersTest::TearDown();
    }

    // Puts the widget in the window and lets it settle.
    template<class W>
    W *put(W *widget)
    {
        column->addWidget(widget);
        drainEvents();
        return widget;
    }

    // The open top-level dialog of that type, or null.
    template<class D>
    static D *openDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<D *>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Answers the open confirmation; false when none is open.
    static bool answer(bool confirm)
    {
        auto *dialog = openDialog<ConfirmDialog>();
        if (!dialog)
            return false;
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        drainEvents();
        return true;
    }

    static QStringList toastMessages()
    {
        QStringList messages;
        if (auto *overlay = toastOverlay())
            for (const widgets::Toast *toast : overlay->toasts())
                messages.append(toast->message());
        return messages;
    }

    static ReservationModel stored(const QString &id)
    {
        return await(ReservationDao::getReservationById(id)).value();
    }

    static RoomModel storedRoom(const QString &id) { return await(RoomDao::getRoomById(id)).value(); }

    QString extra(const QString &reservationId, const QString &label) const
    {
        const QString hotelId = m_hotel;
        const QString extraId = job([=](sql::Connection &c) {
            return insert(
                c, ExtrasCompanion{.label = Value(label), .price = Value(1000.0), .hotelId = Value(hotelId)});
        });
        job([=](sql::Connection &c) {
            return insert(c, ReservationExtrasCompanion{.date = Value(at(7, 1)),
                                                        .extraId = Value(extraId),
                                                        .reservationId = Value(reservationId)});
        });
        return extraId;
    }

    // Makes every write to the reservations table fail, as a full disk would.
    static void breakReservationWrites()
    {
        job([](sql::Connection &c) {
            return c.executeOnce(QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE ON reservations "
                                                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        });
    }

    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &french = lookupAppLocalizations(QStringLiteral("fr"));
    std::unique_ptr<AppContainerScope> scope = std::make_unique<AppContainerScope>();
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;

private:
    Subscription m_hotelWatch;
};

} // namespace quelmo::test
