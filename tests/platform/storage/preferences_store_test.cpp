/*
 * Tests PreferencesStore, an INI-file store of texts and text lists opened on a path. Values
 * round-trip exactly; absent, empty and removed entries stay distinct; reads are answered from
 * memory; writes reach the file on the next turn or at flush(); a failed write is reported at
 * flush() and retried; the file and its folder get owner-only modes; and open() refuses paths it
 * cannot use and leaves them as they are. The fixture gives each test a fresh temporary folder
 * whose nested subfolders do not yet exist, and reread() checks what is on disk through a second
 * store opened on a copy of the file.
 */
#include "platform/storage/preferences_store.h"

#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace quelmo;
using quelmo::storage::PreferencesError;
using quelmo::storage::PreferencesStore;

namespace {

// The numbers 0 to 255 in a repeating cycle, each followed by a comma: 914 characters per cycle,
// about 71,000 characters in all.
QString longText()
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QString::number(i % 256) + QLatin1Char(',');
    return text;
}

// Texts that the INI form must escape or quote one way or another.
QStringList awkwardTexts()
{
    // Includes both a null QString and a text with embedded NUL characters.
    return {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("plain"),
        QString::fromUtf8("réception Hôtel 漢字 😀 \u200b"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("a,b, c"),
        QStringLiteral("\"quoted\" 'single' ; # = [section] \\ backslash \\n"),
        QStringLiteral("line one\nline two\r\n\ttab"),
        QString(QChar(0)) + QStringLiteral("nul inside") + QChar(0),
        QStringLiteral("@Invalid()"),
        QStringLiteral("@Variant(abc)"),
        QStringLiteral("@String(x)"),
        QStringLiteral("@ByteArray(x)"),
        QStringLiteral("@"),
        QStringLiteral(R"({"id":"u-1","bytes":[0,255,16],"email":null})"),
        longText(),
    };
}

// A store file in a fresh folder (not made yet).
class PreferencesFile : public testing::Test
{
protected:
    // A store on a copy of the file: QSettings keeps a parsed copy of each open file, so only a
    // file at another path shows what really is on disk.
    std::unique_ptr<PreferencesStore> reread() const
    {
        // The copy sits in the same temporary folder; an older copy is removed first because
        // QFile::copy does not overwrite an existing file.
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(file, copy));
        auto store = std::make_unique<PreferencesStore>(copy);
        store->open();
        return store;
    }

    test::TempDir dir;
    // The nested folders are not made here, so the first open() has to create them.
    const QString file = dir.filePath(QStringLiteral("nested/folder/preferences.ini"));
};

// Returns the reason open() gave; if open() succeeded instead, it records a test failure and
// returns notOpen so the caller's comparison fails as well.
PreferencesError::Reason openFailure(const QString &path, QString *message = nullptr)
{
    PreferencesStore store(path);
    try {
        store.open();
    } catch (const PreferencesError &error) {
        if (message)
            *message = QString::fromUtf8(error.what());
        // A failed open() must leave the store closed.
        EXPECT_FALSE(store.isOpen());
        return error.reason();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return PreferencesError::Reason::notOpen;
}

} // namespace

TEST_F(PreferencesFile, textsAndListsRoundTripExactlyThroughTheFile)
{
    const QStringList texts = awkwardTexts();
    const QList<QStringList> lists{
        {},    {QString()}, {QStringLiteral("one")}, {QStringLiteral("a,b")}, {QStringLiteral("@Invalid()")},
        texts,
    };
    {
        PreferencesStore store(file);
        store.open();
        for (int i = 0; i < texts.size(); ++i)
            store.setText(QStringLiteral("text%1").arg(i), texts[i]);
        for (int i = 0; i < lists.size(); ++i)
            store.setTextList(QStringLiteral("list%1").arg(i), lists[i]);

        // Answered from memory at once.
        EXPECT_EQ(store.text(QStringLiteral("text3")), texts[3]);
        EXPECT_EQ(store.textList(QStringLiteral("list5")), texts);
        // Writes the file before the store is destroyed, so reread() finds the values on disk.
        store.flush();
    }

    const auto copy = reread();
    for (int i = 0; i < texts.size(); ++i) {
        const auto value = copy->text(QStringLiteral("text%1").arg(i));
        ASSERT_TRUE(value.has_value()) << i;
        // Only the first 60 characters go into the message, so the long text stays readable in
        // failure output.
        EXPECT_EQ(*value, texts[i]) << i << ": " << texts[i].left(60).toStdString();
    }
    for (int i = 0; i < lists.size(); ++i)
        EXPECT_EQ(copy->textList(QStringLiteral("list%1").arg(i)), lists[i]) << i;
}

TEST_F(PreferencesFile, absentEmptyAndRemovedStayDistinctAcrossAReopen)
{
    {
        PreferencesStore store(file);
        store.open();
        EXPECT_FALSE(store.text(QStringLiteral("user_key")).has_value());
        EXPECT_FALSE(store.textList(QStringLiteral("saved_users_key")).has_value());
        EXPECT_FALSE(store.contains(QStringLiteral("user_key")));

        store.setText(QStringLiteral("empty_text"), QString());
        store.setTextList(QStringLiteral("empty_list"), {});
        store.setText(QStringLiteral("user_key"), QStringLiteral("{}"));
        store.setText(QStringLiteral("gone"), QStringLiteral("soon"));
        // Removing a set key and a key that was never set both succeed.
        store.remove(QStringLiteral("gone"));
        store.remove(QStringLiteral("never_set"));
        store.flush();
    }
    // A new store on the same file, as at the next start of the application.
    PreferencesStore store(file);
    store.open();
    EXPECT_EQ(store.text(QStringLiteral("empty_text")), QString());
    EXPECT_EQ(store.textList(QStringLiteral("empty_list")), QStringList());
    // An empty list still counts as present, unlike an absent key.
    EXPECT_TRUE(store.contains(QStringLiteral("empty_list")));
    EXPECT_EQ(store.text(QStringLiteral("user_key")), QStringLiteral("{}"));
    EXPECT_FALSE(store.contains(QStringLiteral("gone")));
    EXPECT_FALSE(store.text(QStringLiteral("gone")).has_value());

    const auto copy = reread();
    EXPECT_EQ(copy->text(QStringLiteral("empty_text")), QString());
    EXPECT_EQ(copy->textList(QStringLiteral("empty_list")), QStringList());
    EXPECT_FALSE(copy->contains(QStringLiteral("gone")));
}

TEST_F(PreferencesFile, writesReachTheFileOnTheNextTurnWithoutAFlush)
{
    PreferencesStore store(file);
    store.open();
    store.setText(QStringLiteral("user_key"), QStringLiteral("first"));
    store.setTextList(QStringLiteral("saved_users_key"), {QStringLiteral("a"), QStringLiteral("b")});
    // The file does not exist yet while the caller is still running.
    EXPECT_FALSE(QFile::exists(file)); // nothing written while the caller still runs
    test::drainEvents();

    const auto copy = reread();
    EXPECT_EQ(copy->text(QStringLiteral("user_key")), QStringLiteral("first"));
    EXPECT_EQ(copy->textList(QStringLiteral("saved_users_key")), (QStringList{"a", "b"}));
}

TEST_F(PreferencesFile, aFailedWriteIsReportedKeptInMemoryAndWrittenOnceTheFileCanBe)
{
    PreferencesStore store(file);
    store.open();
    store.setText(QStringLiteral("user_key"), QStringLiteral("before"));
    store.flush();

    // A folder where the file should be makes every write fail, for any user.
    ASSERT_TRUE(QFile::remove(file));
    // A folder with the file's own name makes every write fail, whatever the user's rights.
    ASSERT_TRUE(QDir().mkdir(file));
    store.setText(QStringLiteral("user_key"), QStringLiteral("during"));
    store.setTextList(QStringLiteral("saved_users_key"), {QStringLiteral("kept")});
    // The write attempted on this turn fails without throwing; only flush() reports the error.
    test::drainEvents(); // the background write fails silently; flush reports it
    try {
        store.flush();
        ADD_FAILURE() << "flush succeeded";
    } catch (const PreferencesError &error) {
        EXPECT_EQ(error.reason(), PreferencesError::Reason::cannotWrite);
        // The error message names the file that could not be written.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(file));
    }
    // The unwritten value is still served from memory.
    EXPECT_EQ(store.text(QStringLiteral("user_key")), QStringLiteral("during"));

    ASSERT_TRUE(QDir().rmdir(file));
    // With the obstacle gone, flush() writes both pending values.
    store.flush();
    const auto copy = reread();
    EXPECT_EQ(copy->text(QStringLiteral("user_key")), QStringLiteral("during"));
    EXPECT_EQ(copy->textList(QStringLiteral("saved_users_key")), QStringList{QStringLiteral("kept")});
}

TEST_F(PreferencesFile, theFileAndItsFolderAreReadableByTheirOwnerOnlyWhenMadeWrittenAndFoundOtherwise)
{
    // A negative mode means the platform has no permission bits.
    if (test::unixMode(dir.path()) < 0)
        GTEST_SKIP() << "no permission bits on this platform";
    const QString folder = QFileInfo(file).absolutePath();
    {
        PreferencesStore store(file);
        store.open();
        store.setText(QStringLiteral("user_key"), QStringLiteral("{}"));
        store.flush();
    }
    // Newly created, the folder is 0700 and the file 0600.
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(file), 0600);

    // After the rights are widened, the next write brings the file and folder back to owner-only.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    PreferencesStore store(file);
    store.open();
    store.setText(QStringLiteral("user_key"), QStringLiteral("{\"id\":\"u-1\"}"));
    store.flush();
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(file), 0600);
}

TEST(PreferencesStore, openRefusesWhatItCannotUseAndLeavesItUntouched)
{
    test::TempDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile plain(blocker);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QString message;
    // The path runs through a plain file, so its folders cannot be made; the error names that
    // file.
    EXPECT_EQ(openFailure(blocker + QStringLiteral("/sub/preferences.ini"), &message),
              PreferencesError::Reason::cannotOpen);
    EXPECT_TRUE(message.contains(blocker)) << message.toStdString();

    // A folder where the file should be: refused before anything is done to the folder around it
    // (a shared one, say), whose rights stay as they were.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    // mkpath makes preferences.ini itself a folder.
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/preferences.ini")));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(shared, open));
    const int before = test::unixMode(shared);
    EXPECT_EQ(openFailure(shared + QStringLiteral("/preferences.ini")), PreferencesError::Reason::cannotOpen);
    // The folder around it keeps the rights it had.
    EXPECT_EQ(test::unixMode(shared), before);

    const QString broken = dir.filePath(QStringLiteral("broken.ini"));
    // The section header has no closing bracket, so the file is not valid INI.
    const QByteArray brokenBytes = "[General\nuser_key=x\n";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(brokenBytes);
    file.close();
    EXPECT_EQ(openFailure(broken, &message), PreferencesError::Reason::cannotOpen);
    EXPECT_TRUE(message.contains(QStringLiteral("not a valid preferences file"))) << message.toStdString();
    // Gives any deferred write the chance to happen before the bytes are compared.
    test::drainEvents();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), brokenBytes);
}

// A folder in which nothing can be written, or a file that can be read but not written (which
// would let the application start and then fail every sign-in and sign-out), is refused at the
// opening, by name, and left as it is.
TEST_F(PreferencesFile, aFolderOrAFileThatCannotBeWrittenIsRefusedByName)
{
    {
        PreferencesStore store(file);
        store.open();
        store.setText(QStringLiteral("user_key"), QStringLiteral("kept"));
        store.flush();
    }
    const QString folder = QFileInfo(file).absolutePath();
    const struct
    {
        QString locked;
        PreferencesError::Reason reason;
    } cases[] = {{folder, PreferencesError::Reason::cannotOpen}, {file, PreferencesError::Reason::readOnly}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locked.toStdString());
        test::ScopedUnwritable locked(c.locked);
        // ScopedUnwritable reports whether it managed to lock the item; if it did not, the test is
        // skipped.
        if (!locked.ok())
            GTEST_SKIP() << "this machine cannot make a file or folder read-only for this process";
        PreferencesStore store(file);
        try {
            store.open();
            ADD_FAILURE() << "opened";
        } catch (const PreferencesError &error) {
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.path(), c.locked);
        }
        EXPECT_FALSE(store.isOpen());
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The value written earlier is still in the file after the refused open.
        EXPECT_TRUE(kept.readAll().contains("kept"));
    }
}

TEST(PreferencesStore, refusesUseBeforeOpenAndKeysThatAddressOtherEntries)
{
    PreferencesStore store(QStringLiteral("unused.ini"));
    // Each operation on a store that was never opened throws with reason notOpen.
    for (const auto &use : std::initializer_list<std::function<void()>>{
             [&] { store.text(QStringLiteral("user_key")); },
             [&] { store.setText(QStringLiteral("user_key"), QStringLiteral("x")); },
             [&] { store.textList(QStringLiteral("saved_users_key")); },
             [&] { store.remove(QStringLiteral("user_key")); },
             [&] { store.flush(); },
         }) {
        try {
            use();
            ADD_FAILURE() << "used a store that is not open";
        } catch (const PreferencesError &error) {
            EXPECT_EQ(error.reason(), PreferencesError::Reason::notOpen);
        }
    }

    test::TempDir dir;
    PreferencesStore open(dir.filePath(QStringLiteral("preferences.ini")));
    open.open();
    // An empty key and keys containing a slash or a backslash are refused with
    // std::invalid_argument.
    for (const QString &key : {QString(), QStringLiteral("group/key"), QStringLiteral("group\\key")})
        EXPECT_THROW(open.setText(key, QStringLiteral("x")), std::invalid_argument) << key.toStdString();
}

TEST(PreferencesStore, defaultFileLivesInTheApplicationConfigurationFolder)
{
    // Test mode points the standard locations at test folders, away from the user's own.
    QStandardPaths::setTestModeEnabled(true); // keeps the test out of the user's own folders
    PreferencesStore store;
    store.open();
    // With no path given, the store uses preferences.ini in the application configuration
    // location.
    EXPECT_EQ(store.filePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                    .filePath(QStringLiteral("preferences.ini")));
    QStandardPaths::setTestModeEnabled(false);
}
