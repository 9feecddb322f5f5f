/*
 * Checks LogService: it refuses use before init, and once initialized each printError call writes
 * plain lines to <Documents>/Quelmo/logs.txt and a red box to standard output. Each fixture test
 * points the Documents folder at a fresh temporary directory but leaves init to the test, so the
 * uninitialized state can be seen. The tests cover JSON layout, appending across restarts,
 * creating missing folders, the LocalFileError raised when the folder cannot be made or written,
 * and owner-only permissions on the folder and the file.
 */
#include "base/log_service.h"

#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"
#include "base/local_file_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;

namespace {

// Terminal escape sequences that colour the console box and end the colouring.
const QString red = QStringLiteral("\x1b[38;5;196m");
const QString reset = QStringLiteral("\x1b[0m");

// The console's lines of an entry: a red box.
QString top()
{
    // A corner followed by 119 horizontal strokes, 120 characters in all, coloured and ended by
    // reset on each line.
    return red + u'\u250C' + QString(119, u'\u2500') + reset + u'\n';
}

QString bottom()
{
    return red + u'\u2514' + QString(119, u'\u2500') + reset + u'\n';
}

QString boxed(const QString &text)
{
    // Each message line inside the box starts with the vertical stroke, a blank and the line mark.
    return red + QStringLiteral("\u2502 \u26D4 ") + text + reset + u'\n';
}

// A line of the file: plain text.
QString line(const QString &text)
{
    // A file line has the same mark and text but no colour and no box.
    return QStringLiteral("\u26D4 ") + text + u'\n';
}

QString readAll(const QString &path)
{
    QFile file(path);
    // A missing file yields a marker text naming the path, so a comparison fails and shows which
    // file was missing.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

class LogServiceTest : public testing::Test
{
protected:
    // Only the folder is set here; init is left to each test.
    void SetUp() override { LogService::setDocumentsFolderOverride(m_documents.path()); }
    void TearDown() override { LogService::setDocumentsFolderOverride(QString()); }

    // The log's expected place under the overridden Documents folder.
    QString logFile() const { return m_documents.filePath(QStringLiteral("Quelmo/logs.txt")); }
    const test::TempDir &documents() const { return m_documents; }

private:
    test::TempDir m_documents;
};

// Runs the action and returns the what() of any std::exception it throws, or "no failure".
std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

} // namespace

TEST_F(LogServiceTest, logIsUnusableBeforeInit)
{
    // Both reaching the instance and logging throw the same message until init has completed.
    EXPECT_EQ(failureOf([] { LogService::instance(); }), "LogService must be initialized");
    EXPECT_EQ(failureOf([] { printError(QStringLiteral("early")); }), "LogService must be initialized");
}

TEST_F(LogServiceTest, theFileHoldsPlainLinesWhileTheConsoleShowsARedBox)
{
    test::await(LogService::init());
    EXPECT_EQ(LogService::instance().filePath(), logFile());
    testing::internal::CaptureStdout();
    // A message with a line break becomes two entries: two marked lines in the file, two rows
    // inside one box on the console.
    printError(QStringLiteral("Sync failed\nsecond line"));
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QString file = readAll(logFile());
    EXPECT_EQ(file, line(QStringLiteral("Sync failed")) + line(QStringLiteral("second line")));
    EXPECT_FALSE(file.contains(u'\x1b'));
    // No box-drawing character (U+2500 to U+257F) may appear in the file.
    for (const QChar c : file)
        EXPECT_FALSE(c.unicode() >= 0x2500 && c.unicode() <= 0x257F) << "box-drawing U+" << std::hex << int(c.unicode());
    EXPECT_EQ(console,
              top() + boxed(QStringLiteral("Sync failed")) + boxed(QStringLiteral("second line")) + bottom());
}

// Objects, QVariantMap values and arrays are written as JSON indented by two blanks per level,
// each output line marked on its own; an empty array stays on one line as "[]".
TEST_F(LogServiceTest, mapsAndListsAreWrittenAsJsonIndentedByTwoBlanks)
{
    test::await(LogService::init());
    printError(QJsonObject{{QStringLiteral("code"), QStringLiteral("X")},
                           {QStringLiteral("items"), QJsonArray{1, 2}}});
    printError(QVariantMap{{QStringLiteral("n"), 1}});
    printError(QJsonArray{});
    EXPECT_EQ(readAll(logFile()),
              line(QStringLiteral("{")) + line(QStringLiteral("  \"code\": \"X\",")) +
                  line(QStringLiteral("  \"items\": [")) + line(QStringLiteral("    1,")) +
                  line(QStringLiteral("    2")) + line(QStringLiteral("  ]")) + line(QStringLiteral("}")) +
                  line(QStringLiteral("{")) + line(QStringLiteral("  \"n\": 1")) + line(QStringLiteral("}")) +
                  line(QStringLiteral("[]")));
}

TEST_F(LogServiceTest, secondStartAppendsToTheSameFileInAnExistingFolder)
{
    // The folder does not exist yet, so the first init must create it.
    ASSERT_FALSE(QDir(documents().filePath(QStringLiteral("Quelmo"))).exists());
    test::await(LogService::init());
    printError(QStringLiteral("first run"));
    // A second init appends to the existing file rather than emptying it.
    test::await(LogService::init());
    printError(QStringLiteral("second run"));
    EXPECT_EQ(readAll(logFile()), line(QStringLiteral("first run")) + line(QStringLiteral("second run")));
}

TEST_F(LogServiceTest, missingParentFoldersAreCreated)
{
    // Documents itself is a missing nested path here, so init has to create a/b as well as the
    // Quelmo folder.
    const QString nested = documents().filePath(QStringLiteral("a/b"));
    LogService::setDocumentsFolderOverride(nested);
    test::await(LogService::init());
    printError(QStringLiteral("deep"));
    EXPECT_EQ(readAll(nested + QStringLiteral("/Quelmo/logs.txt")),
              line(QStringLiteral("deep")));
}

TEST_F(LogServiceTest, initFailsWhenTheFolderCannotBeCreated)
{
    // A file stands where the Documents folder should be.
    const QString blocker = documents().filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file stands at the Documents path, so the log folder cannot be made inside it.
    LogService::setDocumentsFolderOverride(blocker);
    EXPECT_NE(failureOf([] { test::await(LogService::init()); }).find("Cannot create the log folder"),
              std::string::npos);
    // A failed init leaves the service unusable, as before any init.
    EXPECT_EQ(failureOf([] { LogService::instance(); }), "LogService must be initialized");
}

TEST_F(LogServiceTest, aLogFolderThatCannotServeIsNamedWithWhatIsWrong)
{
    const QString blocker = documents().filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LogService::setDocumentsFolderOverride(blocker);
    try {
        test::await(LogService::init());
        ADD_FAILURE() << "init succeeded";
    } catch (const LocalFileError &error) {
        EXPECT_EQ(error.item(), LocalFileError::Item::logFolder);
        EXPECT_EQ(error.problem(), LocalFileError::Problem::cannotCreate);
        // The reported path is the log folder that could not be made, not the blocking file.
        EXPECT_EQ(error.path(), blocker + QStringLiteral("/Quelmo"));
    }

    const QString existing = documents().filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(existing + QStringLiteral("/Quelmo")));
    // The folder exists but is made read-only, so creation succeeds and writing is what fails.
    test::ScopedUnwritable locked(existing + QStringLiteral("/Quelmo"));
    if (!locked.ok())
        GTEST_SKIP() << "this machine cannot make a folder read-only for this process";
    LogService::setDocumentsFolderOverride(existing);
    try {
        test::await(LogService::init());
        ADD_FAILURE() << "init succeeded";
    } catch (const LocalFileError &error) {
        EXPECT_EQ(error.item(), LocalFileError::Item::logFolder);
        EXPECT_EQ(error.problem(), LocalFileError::Problem::notWritable);
    }
}

TEST_F(LogServiceTest, theLogAndItsFolderAreReadableByTheirOwnerOnlyWhenMadeAndWhenFoundOtherwise)
{
    // A negative mode means the file system has no permission bits to check.
    if (test::unixMode(documents().path()) < 0)
        GTEST_SKIP() << "no permission bits on this platform";
    test::await(LogService::init());
    printError(QStringLiteral("first"));
    const QString folder = documents().filePath(QStringLiteral("Quelmo"));
    // On creation the folder is 0700 and the file 0600, owner only.
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(logFile()), 0600);

    QFile::setPermissions(logFile(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // After others were given read access, a new init sets the modes back to 0700 and 0600.
    test::await(LogService::init());
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(logFile()), 0600);
}
