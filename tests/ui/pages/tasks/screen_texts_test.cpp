/*
 * Walks every screen, the reception tiles, the settings pages, the reservation form and six
 * dialogs, and collects the texts each one shows, in English and in French. visit drives the
 * navigation providers and the router from a single start, settling after each step, and returns a
 * list of screen names with their texts. The first test scans those texts for a list of wrong
 * spellings and looks for some expected words. The second compares a French visit with an English
 * one, screen by screen, and reports texts that read the same in both and are neither data nor
 * shared words. Between languages the host, the window and the router are reset, so each visit
 * starts in a fresh window.
 */
#include "data/dao/room_dao.h"
#include "ui/common/lines_label.h"
#include "ui/common/sign_in_again.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/inventory/room_form.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/team/user_form.h"
#include "ui/pages/front_desk/reception_page.h"
#include "ui/common/stats_card.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "ui/pages/shown_texts.h"
#include "state/providers/nav_provider.h"
#include "state/app_router.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace quelmo;

namespace {

// Every screen of the application, in French and in English, over the desk's hotel: what the
// user reads there holds none of the misspellings the texts used to have.
class ScreenTextsTest : public test::DeskTest
{
protected:
    // Ten rounds of draining events and waiting 10 ms, so asynchronous loads and repaints finish
    // before texts are read.
    void settle()
    {
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
            QTest::qWait(10);
        }
    }

    // The texts of the shown widgets of the window: labels, buttons, fields' hints, drop-downs'
    // entries and window titles.
    QStringList shownTexts() const { return shownTexts(window.get()); }

    // The window title comes first when it is not empty, since dialogs carry a title there; then
    // come the texts shown under root.
    QStringList shownTexts(QWidget *root) const
    {
        QStringList texts;
        if (!root->windowTitle().isEmpty())
            texts.append(root->windowTitle());
        return texts + test::shownTexts(root);
    }

    // Each screen in turn, with the texts it shows.
    QList<std::pair<QString, QStringList>> visit()
    {
        QList<std::pair<QString, QStringList>> screens;
        start(QStringLiteral("/home"));
        settle();
        // The main shell's screens, each reached by setting the navigation path and recorded under
        // that path.
        const QString paths[] = {QStringLiteral("/home"),          QStringLiteral("/planning"),
                                 QStringLiteral("/reception"),     QStringLiteral("/clients"),
                                 QStringLiteral("/house_keeper"),  QStringLiteral("/cash_and_treasury"),
                                 QStringLiteral("/general_ledger")};
        for (const QString &path : paths) {
            appContainer().set(navPathProvider, path);
            settle();
            screens.append({path, shownTexts()});
        }
        // The shell goes back to reception so its tiles can be clicked; each tile is recorded as
        // "/reception tile N", and the first test checks "/reception tile 4".
        appContainer().set(navPathProvider, QStringLiteral("/reception"));
        settle();
        // If no reception page is found, no tile screens are recorded, and the checks on tile 4
        // then fail.
        if (auto *reception = find<ReceptionPage>()) {
            for (int tile = 0; tile < ReceptionPage::tileCount; ++tile) {
                QTest::mouseClick(reception->tile(ReceptionPage::Tile(tile)), Qt::LeftButton);
                settle();
                screens.append({QStringLiteral("/reception tile %1").arg(tile), shownTexts()});
            }
        }
        // There is no settle right after /settings, because the loop settles after each settings
        // sub-path.
        appContainer().set(navPathProvider, QStringLiteral("/settings"));
        for (const QString &path :
             {QStringLiteral("/hotel_info"), QStringLiteral("/my_profile"), QStringLiteral("/inventory"),
              QStringLiteral("/team_members"), QStringLiteral("/audit_and_logs")}) {
            appContainer().set(settingsNavPathProvider, path);
            settle();
            screens.append({path, shownTexts()});
        }
        // The reservation form is reached by pushing a route, not through the navigation provider.
        appRouter().push(QStringLiteral("/reservation_form"));
        settle();
        screens.append({QStringLiteral("/reservation_form"), shownTexts()});

        // The dialogs, over the window, each with the messages of its fields shown.
        const RoomModel room = *test::await(RoomDao::getRoomById(room101));
        const std::pair<QString, std::function<QDialog *()>> dialogs[] = {
            {QStringLiteral("client form"), [this] { return showClientForm(window.get()); }},
            {QStringLiteral("task form"), [this] { return showTaskForm(window.get()); }},
            {QStringLiteral("room form"), [this] { return RoomForm::open(std::nullopt, window.get()); }},
            {QStringLiteral("user form"), [this] { return openUserForm(window.get()); }},
            {QStringLiteral("problem report"), [this, room] { return openReportDialog(room, window.get()); }},
            {QStringLiteral("sign in again"), [this] { return SignInAgainDialog::open(window.get()); }},
        };
        // Each dialog is opened, any button named "saveButton" or "saveUser" is clicked so the
        // required-field messages show, and its texts are recorded.
        for (const auto &[name, open] : dialogs) {
            // The dialog is held in a QPointer, which Qt nulls if the dialog is deleted elsewhere.
            QPointer<QDialog> dialog = open();
            settle();
            for (QAbstractButton *save : dialog->findChildren<QAbstractButton *>())
                if (save->objectName() == QStringLiteral("saveButton") || save->objectName() == QStringLiteral("saveUser"))
                    QTest::mouseClick(save, Qt::LeftButton);
            settle();
            screens.append({name, shownTexts(dialog)});
            // The dialog is deleted, and the events are settled, so the next dialog does not open
            // over it.
            delete dialog.data();
            settle();
        }
        return screens;
    }
};

TEST_F(ScreenTextsTest, noScreenShowsAMisspeltText)
{
    // Any shown text that contains one of these strings fails, in either language, because the
    // match is by substring.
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
    // English runs first, then French; the language is set before visit so every screen is built
    // in it.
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
        // Each pick pairs a French text with its English one and yields the one for the current
        // language.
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
        // The host and window are destroyed, and the router reset, so the next language's visit
        // builds a new window from /home.
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        test::drainEvents();
    }
}

// Every text a screen shows, read in English and in French: a text that a screen shows the same
// in both languages is one that was never translated, unless it is the hotel's own data (names,
// numbers, addresses) or a word that both languages write alike.
TEST_F(ScreenTextsTest, noScreenShowsATextOfTheOtherLanguage)
{
    // Written alike in both languages, as the application has them.
    const QStringList alike{
        QStringLiteral("Home"),     QStringLiteral("Planning"), QStringLiteral("Finance"),
        QStringLiteral("Date"),     QStringLiteral("Extras"),   QStringLiteral("Clients"),
        QStringLiteral("Total"),    QStringLiteral("Actions"),  QStringLiteral("Description"),
        QStringLiteral("Type"),     QStringLiteral("Notes"),    QStringLiteral("Manager"),
        QStringLiteral("Standard"), QStringLiteral("Email"),    QStringLiteral("Message"),
        QStringLiteral("Gold"),     QStringLiteral("Silver"),   QStringLiteral("Bronze"),
        QStringLiteral("Platinum"), QStringLiteral("Normal"),   QStringLiteral("Audit"),
        QStringLiteral("Code"),     QStringLiteral("Logo"),     QStringLiteral("Session"),
        QStringLiteral("Stock"),    QStringLiteral("Date: "),   QStringLiteral("Extras: "),
        QStringLiteral("Total: "),  QStringLiteral("Status"),   QStringLiteral("FCFA"),
        QStringLiteral("Cash"),     QStringLiteral("Mobile Money"), QStringLiteral("Revenue"),
        QStringLiteral("Maintenance"), QStringLiteral("Mode"),   QStringLiteral("Export Excel"),
        QStringLiteral("Staff"),    QStringLiteral("Action"),
        QStringLiteral("Urgent"),   QStringLiteral("TV / Multimedia"),
        // The hotel's type, shown by its name.
        QStringLiteral("hotel"),
    };
    // The desk's data and what the fixture names.
    const auto isData = [](const QString &text) {
        // Built once, on the first call, and matched by substring.
        static const QStringList data{
            QStringLiteral("Groupe Lac"),       QStringLiteral("Hôtel du Lac"),      QStringLiteral("Chambres"),
            QStringLiteral("Double"),           QStringLiteral("Moussa Diallo"),     QStringLiteral("Binta Sow"),
            QStringLiteral("moussa@hotel.test"), QStringLiteral("binta@hotel.test"), QStringLiteral("MD"),
            QStringLiteral("BS"),               QStringLiteral("HD"),
        };
        // Amounts, and the rooms' badges ("No " and the number, in both languages).
        static const QRegularExpression figures(QStringLiteral("^(No )?[0-9 .,:%/-]*( FCFA| XAF)?$"));
        // Texts made only of figures and punctuation count as data, optionally with "No " before
        // them or a currency after them; for example "No 101" and "12 500 FCFA" match.
        if (figures.match(text).hasMatch())
            return true;
        // A text with no letter at all, such as "3/5", is data too.
        bool letters = false;
        for (const QChar c : text)
            letters = letters || c.isLetter();
        if (!letters)
            return true;
        for (const QString &item : data)
            if (text.contains(item))
                return true;
        return false;
    };
    // The English texts are keyed by screen name; += joins the lists if a name were visited twice.
    QHash<QString, QStringList> englishTexts;
    AppLocalizations::setCurrent(english);
    for (const auto &[screen, texts] : visit())
        englishTexts[screen] += texts;
    host.reset();
    window.reset();
    resetAppRouterForTesting();
    test::drainEvents();
    AppLocalizations::setCurrent(french);
    // Every French screen must have an English counterpart with the same name, or the test stops.
    for (const auto &[screen, texts] : visit()) {
        ASSERT_TRUE(englishTexts.contains(screen)) << screen.toStdString();
        QStringList same;
        for (const QString &text : texts) {
            const QString trimmed = text.trimmed();
            // Skipped are empty texts, data, words on the alike list (compared after trimming) and
            // texts already reported for this screen.
            if (trimmed.isEmpty() || isData(trimmed) || alike.contains(trimmed) || same.contains(trimmed))
                continue;
            // The untrimmed French text must equal an English text of the same screen exactly to
            // count as the same.
            if (!englishTexts[screen].contains(text))
                continue;
            // A line of a wrapped text, painted on its own, whose whole text is French.
            const bool lineOfFrench = std::any_of(texts.cbegin(), texts.cend(), [&](const QString &whole) {
                return whole != text && whole.contains(trimmed) && !englishTexts[screen].contains(whole);
            });
            if (!lineOfFrench)
                same.append(trimmed);
        }
        // Every untranslated text of the screen is reported in one message, quoted and
        // comma-separated.
        EXPECT_TRUE(same.isEmpty()) << screen.toStdString() << ", the same in English and in French: \""
                                    << same.join(QStringLiteral("\", \"")).toStdString() << "\"";
    }
}

} // namespace
