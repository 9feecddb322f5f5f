#include "ui/common/lines_label.h"
#include "ui/pages/front_desk/reception_page.h"
#include "ui/common/stats_card.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "state/providers/nav_provider.h"
#include "state/app_router.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>

using namespace quelmo;

namespace {

// A paint device that keeps the texts drawn on it and nothing else: what the lists, cards and
// headers paint without a widget of their own.
class PaintedTexts final : public QPaintDevice
{
public:
    explicit PaintedTexts(QSize size)
        : m_size(size)
    {}

    QStringList texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    struct Engine final : QPaintEngine
    {
        Engine()
            : QPaintEngine(AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// Every screen of the application, in French and in English, over the desk's hotel: what the
// user reads there holds none of the misspellings the texts used to have.
class ScreenTextsTest : public test::DeskTest
{
protected:
    void settle()
    {
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
            QTest::qWait(10);
        }
    }

    // The texts of the shown widgets of the window: labels, buttons, fields' hints, drop-downs'
    // entries and window titles.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                texts.append(label->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                texts.append(button->text());
            else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
                texts.append(edit->placeholderText());
            else if (const auto *lines = qobject_cast<const LinesLabel *>(widget))
                texts.append(lines->text());
            if (const auto *box = qobject_cast<const QComboBox *>(widget))
                for (int i = 0; i < box->count(); ++i)
                    texts.append(box->itemText(i));
        }
        PaintedTexts painted(window->size());
        window->render(&painted);
        return texts + painted.texts();
    }

    // Each screen in turn, with the texts it shows.
    QList<std::pair<QString, QStringList>> visit()
    {
        QList<std::pair<QString, QStringList>> screens;
        start(QStringLiteral("/home"));
        settle();
        const QString paths[] = {QStringLiteral("/home"),          QStringLiteral("/planning"),
                                 QStringLiteral("/reception"),     QStringLiteral("/clients"),
                                 QStringLiteral("/house_keeper"),  QStringLiteral("/cash_and_treasury"),
                                 QStringLiteral("/general_ledger")};
        for (const QString &path : paths) {
            appContainer().set(navPathProvider, path);
            settle();
            screens.append({path, shownTexts()});
        }
        appContainer().set(navPathProvider, QStringLiteral("/reception"));
        settle();
        if (auto *reception = find<ReceptionPage>()) {
            for (int tile = 0; tile < ReceptionPage::tileCount; ++tile) {
                QTest::mouseClick(reception->tile(ReceptionPage::Tile(tile)), Qt::LeftButton);
                settle();
                screens.append({QStringLiteral("/reception tile %1").arg(tile), shownTexts()});
            }
        }
        appContainer().set(navPathProvider, QStringLiteral("/settings"));
        for (const QString &path :
             {QStringLiteral("/hotel_info"), QStringLiteral("/my_profile"), QStringLiteral("/inventory"),
              QStringLiteral("/team_members"), QStringLiteral("/audit_and_logs")}) {
            appContainer().set(settingsNavPathProvider, path);
            settle();
            screens.append({path, shownTexts()});
        }
        appRouter().push(QStringLiteral("/reservation_form"));
        settle();
        screens.append({QStringLiteral("/reservation_form"), shownTexts()});
        return screens;
    }
};

TEST_F(ScreenTextsTest, noScreenShowsAMisspeltText)
{
    const QStringList misspelt{
        QStringLiteral("Requëte"),
        QStringLiteral("votre profile"),
        QStringLiteral("List des"),
        QStringLiteral("départ prévue"),
        QStringLiteral("recu"),
        QStringLiteral("Reserver"),
        QStringLiteral("Deconnexion"),
        QStringLiteral("Echec"),
        QStringLiteral("Etage"),
        QStringLiteral("Element ajouté"),
        QStringLiteral("Recipe of the day"),
        QStringLiteral("5 steps"),
        QStringLiteral("5 étapes"),
        QStringLiteral("A inspecter"),
        QStringLiteral("A faire"),
        QStringLiteral("A traiter"),
        QStringLiteral("Etat"),
        QStringLiteral("Equipe"),
        QStringLiteral("Equipement"),
        QStringLiteral("Etablissement"),
        QStringLiteral("Platinium"),
    };
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        const QList<std::pair<QString, QStringList>> screens = visit();
        for (const auto &[screen, texts] : screens) {
            for (const QString &text : texts)
                for (const QString &wrong : misspelt)
                    EXPECT_FALSE(text.contains(wrong))
                        << screen.toStdString() << " (" << loc->localeName().toStdString() << "): \""
                        << text.toStdString() << "\"";
        }
        // And the mended texts are there.
        const auto shows = [&](const QString &screen, const QString &text) {
            for (const auto &[name, texts] : screens)
                if (name == screen)
                    return texts.contains(text);
            return false;
        };
        EXPECT_TRUE(shows(QStringLiteral("/home"), loc->pick(u"Recette du jour", u"Today's takings")));
        EXPECT_TRUE(shows(QStringLiteral("/house_keeper"), loc->pick(u"Étage: ", u"Floor: ")));
        // Painted lists and cards included: the free rooms' header and badge, the inventory card.
        EXPECT_TRUE(shows(QStringLiteral("/reception tile 4"), loc->floor()));
        EXPECT_TRUE(shows(QStringLiteral("/reception tile 4"), loc->pick(u"Réserver", u"Book")));
        EXPECT_TRUE(shows(QStringLiteral("/inventory"), loc->floor()));
        EXPECT_TRUE(shows(QStringLiteral("/inventory"), loc->pick(u"Équipements", u"Amenities")));
        EXPECT_TRUE(shows(QStringLiteral("/reservation_form"),
                          loc->pick(u"Créez et confirmez une réservation client en 4 étapes",
                                    u"Create and confirm a customer reservation in 4 steps")));
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        test::drainEvents();
    }
}

} // namespace
