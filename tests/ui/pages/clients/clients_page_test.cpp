/*
 * Tests the clients register at "/clients" and its client form on top of the desk fixture. It
 * covers listing and search, name ordering with accents, required-field checks in two languages,
 * creation, editing, taken identity numbers, deletion behind a confirmation, rows written by
 * synchronisation, and paged reading of a long result. The fixture seeds the group's clients and
 * stays through job, which runs each write on a database connection, and only then starts the
 * route. The helpers wait for the list to settle before reading row texts, whose columns are name,
 * type, phone, email, last stay, preferences and fidelity.
 */
#include "data/dao/client_dao.h"
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/select_button.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/clients/clients_page.h"
#include "ui/pages/tasks/form_fields.h"
#include "state/providers/client_provider.h"
#include "base/helpers.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "support/record_clicks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace quelmo;

namespace {

// The register at "/clients" with three clients of the group, Awa having stayed once.
class ClientsPageTest : public test::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        // What client returns, the result of the insert job, is kept as the client's id so the
        // stays below can point to it.
        awa = client(u"CNI-1"_qs, u"Awa Ndiaye"_qs, FidelityStatus::silver);
        client(u"CNI-2"_qs, u"Jean Dupont"_qs, FidelityStatus::gold);
        client(u"RC-3"_qs, u"Société Kawa"_qs, FidelityStatus::partner);
        // Of the three stays only the first is both begun and uncancelled, so it is the one the
        // register shows as the last stay.
        stay(awa, QDateTime(QDate(2026, 2, 10), QTime(14, 0)));
        stay(awa, QDateTime(QDate(2026, 2, 20), QTime(14, 0)), /*cancelled*/ true);
        stay(awa, QDateTime(QDate(2026, 4, 1), QTime(14, 0))); // not begun
        // The route starts after seeding so that the first load of the register already sees all
        // three clients.
        start(u"/clients"_qs);
    }

    QString client(const QString &idNumber, const QString &name, FidelityStatus status) const
    {
        // The group id is copied into a local so the lambda given to job holds its own copy
        // instead of reading the fixture.
        const QString groupId = group;
        return job([=](sql::Connection &c) {
            return insert(c, ClientsCompanion{.idNumber = Value(idNumber),
                                              .name = Value(name),
                                              .type = Value(ClientType::individual),
                                              .phone = Value(u"677000000"_qs),
                                              .email = Value(u"client@example.org"_qs),
                                              .fidelityStatus = Value(status),
                                              .preferences = Value(u"Chambre calme"_qs),
                                              .groupId = Value(groupId)});
        });
    }

    void stay(const QString &clientId, const QDateTime &checkIn, bool cancelled = false) const
    {
        const QString roomId = room101;
        job([=](sql::Connection &c) {
            // Each reference is "R-" plus the first eight characters of a fresh id, so the three
            // stays of one client get distinct references.
            return insert(c, ReservationsCompanion{.reference = Value(u"R-"_qs + generateUuid().left(8)),
                                                   .checkIn = Value(checkIn),
                                                   .checkOut = Value(checkIn.addDays(2)),
                                                   .stayStatus = Value(StayStatus::expected),
                                                   .paymentStatus = Value(PaymentStatus::pending),
                                                   .isCancelled = Value(cancelled),
                                                   .clientId = Value(clientId),
                                                   .roomId = Value(roomId)});
        });
    }

    ClientsPage *screen() const { return page<ClientsPage>(); }
    ClientList *list() const { return screen()->list(); }

    // The list settles when it is not loading, shows no error and has exactly count rows. If the
    // wait times out, the expectation fails but the names on screen are still returned, so the
    // caller's comparison shows what was there.
    QStringList namesWhen(qsizetype count) const
    {
        EXPECT_TRUE(test::spinUntil([&] {
            return !list()->isLoading() && list()->errorText().isEmpty() &&
                   list()->rowTexts().size() == count;
        }));
        QStringList names;
        for (const QStringList &row : list()->rowTexts())
            names.append(row.value(0));
        return names;
    }

    // The first row whose name column equals name, or an empty list when none does, so a missing
    // row fails the caller's comparison.
    QStringList row(const QString &name) const
    {
        for (const QStringList &texts : list()->rowTexts())
            if (texts.value(0) == name)
                return texts;
        return {};
    }

    ClientForm *openNewForm() const
    {
        press(screen()->newClientButton());
        auto *form = find<ClientForm>();
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }

    static void fill(ClientForm *form, const QString &idNumber)
    {
        form->nameInput()->setText(u"Fatou Ba"_qs);
        form->typeField()->setValue(int(ClientType::company));
        form->phoneInput()->setText(u"690112233"_qs);
        form->emailInput()->setText(u"fatou@example.org"_qs);
        form->idNumberInput()->setText(idNumber);
        form->preferencesField()->setText(u"Vue sur le lac"_qs);
        // Index 4 of the fidelity buttons is gold; the tests below also use 0 as New, 2 as silver
        // and 3 as platinum.
        press(form->fidelityButtons().at(4)); // gold
    }

    // Reads the stored clients through the DAO, not the list, so the tests check what was written
    // to the database.
    QList<ClientModel> storedClients() const { return test::await(ClientDao::getClientsByGroupId(group)); }

    static ConfirmDialog *confirmation()
    {
        // Null when the active modal widget is missing or is not a ConfirmDialog, which the
        // deletion test asserts against.
        return qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
    }

    QString awa;
};

TEST_F(ClientsPageTest, listsTheGroupsClientsAndTheSearchKeepsThoseWhoseNameHoldsItInAnyCase)
{
    EXPECT_EQ(namesWhen(3), (QStringList{u"Awa Ndiaye"_qs, u"Jean Dupont"_qs, u"Société Kawa"_qs}));
    // The last stay is the latest begun, uncancelled one.
    EXPECT_EQ(row(u"Awa Ndiaye"_qs),
              (QStringList{u"Awa Ndiaye"_qs, u"Individual"_qs, u"677000000"_qs, u"client@example.org"_qs,
                           u"10/02/2026"_qs, u"Chambre calme"_qs, u"Silver"_qs}));
    // A client with no stay has an empty last-stay column.
    EXPECT_EQ(row(u"Jean Dupont"_qs).value(4), QString());

    // The search is case-insensitive: "AW" keeps the client whose name begins with "Awa" and the
    // company whose name holds "awa".
    screen()->searchInput()->setText(u"AW"_qs);
    EXPECT_EQ(namesWhen(2), (QStringList{u"Awa Ndiaye"_qs, u"Société Kawa"_qs}));
    // No name holds these characters as written, so zero rows shows the text is matched literally;
    // read as a pattern it would be malformed.
    screen()->searchInput()->setText(u"(.*"_qs);
    EXPECT_EQ(namesWhen(0), QStringList());
    screen()->searchInput()->setText(QString());
    // An empty search brings back every client of the group.
    EXPECT_EQ(namesWhen(3).size(), 3);
}

// Names sort and match as a reader expects: an accented capital sorts with its letter (not after
// Z), and a search finds a name whatever its accents and case, which stay on screen as written.
TEST_F(ClientsPageTest, namesSortWithTheirLetterAndTheSearchIgnoresAccentsAndCase)
{
    client(u"CNI-4"_qs, u"Élodie Ngo"_qs, FidelityStatus::newClient);
    client(u"CNI-5"_qs, u"Zoé Abena"_qs, FidelityStatus::newClient);
    client(u"CNI-6"_qs, u"eric Mballa"_qs, FidelityStatus::newClient);
    // Case and accents are ignored when sorting, so É and a lowercase e sit with the other E
    // names, before J, and not after Z.
    EXPECT_EQ(namesWhen(6), (QStringList{u"Awa Ndiaye"_qs, u"Élodie Ngo"_qs, u"eric Mballa"_qs,
                                         u"Jean Dupont"_qs, u"Société Kawa"_qs, u"Zoé Abena"_qs}));
    const struct
    {
        QString typed;
        QStringList found;
    } searches[] = {
        {u"elo"_qs, {u"Élodie Ngo"_qs}},
        {u"ÉRIC"_qs, {u"eric Mballa"_qs}},
        {u"societe"_qs, {u"Société Kawa"_qs}},
        {u"zoe a"_qs, {u"Zoé Abena"_qs}},
    };
    for (const auto &search : searches) {
        SCOPED_TRACE(search.typed.toStdString());
        screen()->searchInput()->setText(search.typed);
        EXPECT_EQ(namesWhen(search.found.size()), search.found);
        // Clearing and waiting for all six rows between searches makes the next search start from
        // the full list, so its result cannot be left over from the last one.
        screen()->searchInput()->setText(QString());
        EXPECT_EQ(namesWhen(6).size(), 6);
    }
}

TEST_F(ClientsPageTest, savingWithRequiredFieldsEmptyNamesEachOfThemAndWritesNothing)
{
    const struct
    {
        const char *language;
        const AppLocalizations *loc;
        QString message;
        QString fidelity;
    } cases[] = {{"en", &english, u"This field is required"_qs, u"New"_qs},
                 {"fr", &french, u"Ce champ est obligatoire"_qs, u"Nouveau"_qs}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the form is built, so its labels and messages come in that
        // language.
        AppLocalizations::setCurrent(*c.loc);
        QPointer<ClientForm> form = showClientForm(window.get());
        // A new client starts as New.
        EXPECT_EQ(form->fidelityStatus(), FidelityStatus::newClient);
        EXPECT_TRUE(form->fidelityButtons().at(0)->isSelected());
        EXPECT_EQ(form->fidelityButtons().at(0)->text(), c.fidelity);
        press(form->saveButton());
        // Validation messages are applied through the event loop, so the pending events run before
        // the fields are read.
        test::drainEvents();
        for (CustomInput *input :
             {form->nameInput(), form->phoneInput(), form->emailInput(), form->idNumberInput()})
            EXPECT_EQ(input->errorText(), c.message) << input->label()->text().toStdString();
        // The customer type is required too, with the same message.
        EXPECT_EQ(form->typeField()->errorText(), c.message);
        EXPECT_TRUE(form->isVisible());
        // The form is rejected, so nothing is saved; the count of 3 and the absence of any toast
        // after the loop confirm it for both languages.
        form->reject();
        test::drainEvents();
    }
    EXPECT_EQ(storedClients().size(), 3);
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(ClientsPageTest, aNewClientIsStoredOnceInTheGroupAndJoinsTheList)
{
    namesWhen(3);
    QPointer<ClientForm> form = openNewForm();
    ASSERT_TRUE(form);
    fill(form, u"CNI-9"_qs);
    EXPECT_TRUE(form->fidelityButtons().at(4)->isSelected());
    EXPECT_FALSE(form->fidelityButtons().at(0)->isSelected());
    press(form->saveButton());
    // A second press while the first save is still running; the single toast and the count of 4
    // below show that it adds no second client.
    press(form->saveButton()); // while the first save runs

    // A successful save closes and destroys the form, which turns the QPointer null.
    ASSERT_TRUE(test::spinUntil([&] { return form.isNull(); }));
    EXPECT_EQ(namesWhen(4).size(), 4);
    EXPECT_EQ(row(u"Fatou Ba"_qs),
              (QStringList{u"Fatou Ba"_qs, u"Company"_qs, u"690112233"_qs, u"fatou@example.org"_qs, QString(),
                           u"Vue sur le lac"_qs, u"Gold"_qs}));
    EXPECT_EQ(toastMessages(), QStringList{u"Item added successfully"_qs});
    const QList<ClientModel> stored = storedClients();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored.last().idNumber, u"CNI-9"_qs);
    EXPECT_EQ(stored.last().groupId, group);
}

TEST_F(ClientsPageTest, aTakenIdNumberIsNamedUnderItsFieldAndTheDialogKeepsItsInput)
{
    namesWhen(3);
    QPointer<ClientForm> form = openNewForm();
    ASSERT_TRUE(form);
    fill(form, u"CNI-2"_qs);
    press(form->saveButton());
    const QString message = u"This identity number is already used by another client"_qs;
    // The check of the identity number finishes asynchronously and says so in a toast, so the test
    // waits for it.
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{message});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->idNumberInput()->errorText(), message);
    EXPECT_EQ(form->nameInput()->text(), u"Fatou Ba"_qs);
    // The save button leaves its busy state after the refusal, so the corrected form can be saved
    // again.
    EXPECT_FALSE(form->saveButton()->isBusy());

    // Another number clears the message and saves.
    form->idNumberInput()->setText(u"CNI-10"_qs);
    // Editing the field clears its error at once, before any new save.
    EXPECT_EQ(form->idNumberInput()->errorText(), std::nullopt);
    press(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return form.isNull(); }));
    EXPECT_EQ(storedClients().size(), 4);
}

TEST_F(ClientsPageTest, editingUpdatesTheClientAndKeepsItsIdNumber)
{
    namesWhen(3);
    // Row 0 is the first client by name, the one seeded with CNI-1 and silver.
    ASSERT_TRUE(test::clickAction(list()->table()->view(), 0, ClientList::editAction));
    QPointer<ClientForm> form = find<ClientForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->nameInput()->text(), u"Awa Ndiaye"_qs);
    EXPECT_EQ(form->idNumberInput()->text(), u"CNI-1"_qs);
    // While editing, the identity number is read-only in the ordinary case.
    EXPECT_TRUE(form->idNumberInput()->lineEdit()->isReadOnly());
    EXPECT_EQ(form->typeField()->value(), int(ClientType::individual));
    EXPECT_TRUE(form->fidelityButtons().at(2)->isSelected()); // silver

    form->nameInput()->setText(u"Awa Ndiaye Fall"_qs);
    press(form->fidelityButtons().at(3)); // platinum
    press(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return form.isNull(); }));
    ASSERT_TRUE(test::spinUntil([&] { return row(u"Awa Ndiaye Fall"_qs).value(6) == u"Platinum"_qs; }));
    EXPECT_EQ(toastMessages(), QStringList{u"Update successful"_qs});
    const QList<ClientModel> stored = storedClients();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.first().idNumber, u"CNI-1"_qs);
    EXPECT_EQ(stored.first().fidelityStatus, FidelityStatus::platinum);
}

// Two desks registered the same guest: the identity number of either copy may be changed, not to
// a number another live client holds.
TEST_F(ClientsPageTest, anIdNumberTwoCopiesHoldCanBeChangedOnOne)
{
    // A second client with CNI-1; once the form learns that two copies hold the number, the field
    // becomes editable, so the test waits for that.
    client(u"CNI-1"_qs, u"Awa N."_qs, FidelityStatus::newClient); // the other desk's copy
    namesWhen(4);
    ASSERT_TRUE(test::clickAction(list()->table()->view(), 0, ClientList::editAction));
    QPointer<ClientForm> form = find<ClientForm>();
    ASSERT_TRUE(form);
    const QString before = form->nameInput()->text();
    ASSERT_TRUE(test::spinUntil([&] { return !form->idNumberInput()->lineEdit()->isReadOnly(); }));

    // Another live client holds this number, so the save is refused with an error under the field
    // and the form stays open.
    form->idNumberInput()->setText(u"CNI-2"_qs); // Jean Dupont's
    press(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return form->idNumberInput()->errorText().has_value(); }));
    form->idNumberInput()->setText(u"CNI-5"_qs);
    press(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return form.isNull(); }));
    QStringList numbers;
    // Only clients still named as the opened copy are collected: exactly one must remain, now
    // holding CNI-5.
    for (const ClientModel &stored : storedClients())
        if (stored.name == before)
            numbers.append(stored.idNumber.value_or(QString()));
    EXPECT_EQ(numbers, QStringList{u"CNI-5"_qs});
}

TEST_F(ClientsPageTest, deletionAsksFirstAndAClientWithReservationsIsKept)
{
    namesWhen(3);
    // Cancel deletes nothing.
    ASSERT_TRUE(test::clickAction(list()->table()->view(), 1, ClientList::deleteAction));
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->message(), u"Do you want to delete this Customer ?"_qs);
    press(confirmation()->cancelButton());
    test::drainEvents();
    EXPECT_EQ(storedClients().size(), 3);

    ASSERT_TRUE(test::clickAction(list()->table()->view(), 1, ClientList::deleteAction));
    press(confirmation()->confirmButton());
    EXPECT_EQ(namesWhen(2), (QStringList{u"Awa Ndiaye"_qs, u"Société Kawa"_qs}));
    EXPECT_EQ(toastMessages(), QStringList{u"Delete successful"_qs});

    // Awa still has reservations: refused, and said so.
    ASSERT_TRUE(test::clickAction(list()->table()->view(), 0, ClientList::deleteAction));
    press(confirmation()->confirmButton());
    // Toasts accumulate through the test: the earlier success and the refusal make two.
    ASSERT_TRUE(test::spinUntil([&] { return toastMessages().size() == 2; }));
    EXPECT_TRUE(toastMessages().contains(u"This client still has reservations and cannot be deleted"_qs));
    EXPECT_EQ(namesWhen(2).size(), 2);
}

// The register follows the database: a client that the synchronisation writes (as its pull does,
// straight into the table) shows in the open register at once, in its place by name.
TEST_F(ClientsPageTest, aClientThatASynchronisationBringsShowsInTheOpenRegister)
{
    namesWhen(3);
    const QString groupId = group;
    // The row is written straight into the table with an explicit id and synced set, without going
    // through the page or the form.
    job([=](sql::Connection &c) {
        return upsert(c, ClientsCompanion{.id = Value(generateUuid()),
                                          .synced = Value(true),
                                          .idNumber = Value(u"SRV-1"_qs),
                                          .name = Value(u"Bella Mbarga"_qs),
                                          .type = Value(ClientType::individual),
                                          .phone = Value(u"699000000"_qs),
                                          .email = Value(u"bella@example.org"_qs),
                                          .fidelityStatus = Value(FidelityStatus::newClient),
                                          .preferences = Value(QString()),
                                          .groupId = Value(groupId)});
    });
    // The row shows up in name order without the register being reopened.
    EXPECT_EQ(namesWhen(4),
              (QStringList{u"Awa Ndiaye"_qs, u"Bella Mbarga"_qs, u"Jean Dupont"_qs, u"Société Kawa"_qs}));
}

// The register is painted a page at a time: a thousand clients found by a search cost the first
// page, and scrolling holds a few pages at most.
TEST_F(ClientsPageTest, aLongSearchResultIsReadAPageAtATime)
{
    const QString groupId = group;
    job([=](sql::Connection &c) {
        // All 1200 clients are written in one job; names are padded to four digits, so text order
        // matches number order, e.g. "Guest 0999" before "Guest 1000".
        for (int i = 0; i < 1200; ++i)
            insert(c, ClientsCompanion{.idNumber = Value(u"BULK-%1"_qs.arg(i)),
                                       .name = Value(u"Guest %1"_qs.arg(i, 4, 10, QLatin1Char('0'))),
                                       .type = Value(ClientType::individual),
                                       .phone = Value(u"677000000"_qs),
                                       .email = Value(u"guest@example.org"_qs),
                                       .fidelityStatus = Value(FidelityStatus::newClient),
                                       .preferences = Value(QString()),
                                       .groupId = Value(groupId)});
        // The job has to yield a value; this one is not used.
        return 0;
    });
    // "guest" matches the names of all 1200 bulk clients and of none of the three seeded ones.
    screen()->searchInput()->setText(u"guest"_qs);
    ASSERT_EQ(namesWhen(50).first(), u"Guest 0000"_qs);
    // Fifty row texts are on screen for 1200 matches, and pagesRead is still 0 before any
    // scrolling.
    EXPECT_EQ(list()->rows().pagesRead(), 0);
    RecordView *view = list()->table()->view();
    // No widgets in the viewport: rows are painted, not built as one widget per row.
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty());
    // Scrolling to the end reaches all 1200 rows, while the pages held stay within keptPages.
    EXPECT_EQ(test::scrollToEnd(view), 1200);
    EXPECT_LE(list()->rows().pagesHeld(), RecordsModel::keptPages);
    // The last row's page is read asynchronously after the scroll, so at(1199) stays null until it
    // arrives.
    ASSERT_TRUE(test::spinUntil([&] { return list()->rows().at(1199) != nullptr; }));
    EXPECT_EQ(list()->rows().at(1199)->client.name, u"Guest 1199"_qs);
}

} // namespace
