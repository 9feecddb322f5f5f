#pragma once

// The settings pages over a real database: Awa (reception, hotel "h1") signed in, two hotels of one
// group ("h1" Hôtel du Lac, an inn; "h2" Hôtel de la Plage), helpers that write rows as the
// synchronisation would, a page shown alone in a 1366 x 768 window with the toast overlay, and a
// picture chooser that answers with a file of the test's choosing.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/picture_file.h"
#include "ui/pages/screens_fixture.h"
#include "support/builders.h"
#include "support/test_images.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace quelmo::test {

// Answers with the path it holds, or as a cancelled dialog when it holds none.
class FakeImageChooser final : public ImageFileChooser
{
public:
    std::optional<QString> chooseImageFile(QWidget *) override
    {
        ++asked;
        return path;
    }

    std::optional<QString> path;
    int asked = 0;
};

class SettingsPagesTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        signIn();
        m_group = seed(GroupRow{});
    }

    void TearDown() override
    {
        closeDialogs();
        ScreensTest::TearDown();
    }

    void seedHotels()
    {
        hotel(QStringLiteral("h1"), QStringLiteral("Hôtel du Lac"), HotelType::inn);
        hotel(QStringLiteral("h2"), QStringLiteral("Hôtel de la Plage"), HotelType::hotel);
    }

    void hotel(const QString &id, const QString &name, HotelType type, std::optional<QString> logo = {}) const
    {
        const QString group = m_group;
        job([=](sql::Connection &c) {
            HotelsCompanion row{.name = Value(name),
                                .logo = Value(logo),
                                .type = Value(type),
                                .description =
                                    Value(std::optional<QString>(QStringLiteral("Au bord du lac"))),
                                .address = Value(std::optional<QString>(QStringLiteral("Rue 12"))),
                                .city = Value(std::optional<QString>(QStringLiteral("Kribi"))),
                                .email = Value(std::optional<QString>(QStringLiteral("lac@hotel.test"))),
                                .phone = Value(std::optional<QString>(QStringLiteral("699000000"))),
                                .website = Value(std::optional<QString>()),
                                .currency = Value(std::optional<QString>(QStringLiteral("XAF"))),
                                .groupId = Value(group)};
            row.id = Value(id);
            row.synced = Value(true);
            return insert(c, row);
        });
    }

    static QString category(const QString &label) { return seed(CategoryRow{.label = label}); }

    static QString roomType(const QString &label, const QString &categoryId)
    {
        return seed(RoomTypeRow{.categoryId = categoryId, .label = label});
    }

    static QString amenity(const QString &label)
    {
        return job([=](sql::Connection &c) { return insert(c, AmenitiesCompanion{.label = Value(label)}); });
    }

    static QString room(const QString &number, const QString &typeId,
                        const QString &hotelId = QStringLiteral("h1"), double price = 25000.0)
    {
        return seed(RoomRow{.number = number,
                            .typeId = typeId,
                            .hotelId = hotelId,
                            .price = price,
                            .occStatus = OccupancyStatus::occupied});
    }

    static void link(const QString &roomId, const QString &amenityId)
    {
        job([=](sql::Connection &c) {
            return insert(c, RoomAmenitiesCompanion{.amenityId = Value(amenityId), .roomId = Value(roomId)});
        });
    }

    static QString picture(const QString &roomId, const QColor &color)
    {
        const QByteArray bytes = pngOf(QSize(8, 8), color);
        return job([=](sql::Connection &c) {
            return insert(c, RoomImagesCompanion{.image = Value(std::optional<QByteArray>(bytes)),
                                                 .roomId = Value(roomId)});
        });
    }

    // Shows `page` alone in the test window.
    template<class W>
    W *show(W *page)
    {
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(page);
        installToastOverlay(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return page;
    }

    // Lets the database watches and reads deliver.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            drainEvents();
            QTest::qWait(10);
        }
    }

    // Spins until `done` holds (database reads and writes finish on their own time).
    static bool until(const std::function<bool()> &done) { return spinUntil(done); }

    bool toastShown(const QString &message) const { return toastMessages().contains(message); }

    // The open top-level widget of that type, or null.
    template<class W>
    static W *openDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<W *>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static void answerConfirmation(bool confirm)
    {
        auto *dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        settle();
    }

    static void closeDialogs()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        drainEvents();
    }

    // A file in the test folder holding `bytes`.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QString m_group;
    FakeImageChooser chooser;
    ScopedImageFileChooser chooserOverride{chooser};
};

} // namespace quelmo::test
