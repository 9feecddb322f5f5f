/*
 * Tests the parsing and loading of the dotenv-style configuration file and the checks on BASE_URL.
 * Config::parse turns text into a key-value map and throws ConfigError naming the source and the
 * line. Config::load reads a file into process-wide state, which Config::value and Config::baseUrl
 * read afterwards. Because that state is shared, ConfigTest resets it in TearDown, so each test
 * starts with nothing loaded.
 */
#include "state/config.h"

#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

QString write(const test::TempDir &dir, const QByteArray &content)
{
    // Always the same .env path, opened with truncation, so repeated calls in one test replace the
    // previous content.
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

// Only ConfigError is caught and turned into its message; an exception of another type leaves and
// fails the test.
std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ConfigError &error) {
        return error.what();
    }
    return "(no error)";
}

class ConfigTest : public ::testing::Test
{
protected:
    void TearDown() override { Config::resetForTesting(); }
    test::TempDir dir;
};

struct ParseCase
{
    const char *text;
    const char *expected; // the value of BASE_URL
};

TEST(ConfigParse, readsKeyValueLinesTheWayDotenvFilesAreWritten)
{
    // Cases cover spaces around key and value with a CRLF ending, comments and blank lines, an
    // export prefix, double and single quotes, a trailing comment after an unquoted value, a hash
    // inside quotes, a repeated key where the last value wins, and an empty value.
    const ParseCase cases[] = {
        {"BASE_URL=http://h/api/", "http://h/api/"},
        {"  BASE_URL = http://h/api/  \r\n", "http://h/api/"},
        {"# server\n\nBASE_URL=http://h/api/\n", "http://h/api/"},
        {"export BASE_URL=http://h/api/", "http://h/api/"},
        {"BASE_URL=\"http://h/api/\"", "http://h/api/"},
        {"BASE_URL='http://h/a b/'", "http://h/a b/"},
        {"BASE_URL=http://h/api/ # the test server", "http://h/api/"},
        {"BASE_URL=\"http://h/#x\"", "http://h/#x"},
        {"\xEF\xBB\xBF"
         "BASE_URL=http://h/",
         "http://h/"},
        {"BASE_URL=http://a/\nBASE_URL=http://b/", "http://b/"},
        {"BASE_URL=", ""},
    };
    for (const ParseCase &c : cases) {
        const QHash<QString, QString> values = Config::parse(QString::fromUtf8(c.text), QStringLiteral("t"));
        EXPECT_EQ(values.value(QStringLiteral("BASE_URL")), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(ConfigParse, aLineThatIsNotKeyValueNamesItsLine)
{
    // Each text has a line that is not KEY=value: a bare address, an empty key, a key with a space
    // and a key starting with a digit; the error quotes the source name.
    for (const char *text : {"BASE_URL=http://h/\nhttp://other/", "=value", "BAD KEY=1", "1ABC=2"}) {
        const std::string error =
            failureOf([&] { Config::parse(QString::fromUtf8(text), QStringLiteral("f.env")); });
        EXPECT_NE(error.find("is not KEY=value"), std::string::npos) << text << ": " << error;
        EXPECT_NE(error.find("\"f.env\""), std::string::npos) << error;
    }
    EXPECT_NE(failureOf([] {
                  Config::parse(QStringLiteral("A=1\nB=2\nwrong"), QStringLiteral("f"));
              }).find("line 3"),
              std::string::npos);
}

TEST_F(ConfigTest, aMissingOrEmptyFileCannotBeLoaded)
{
    const QString missing = dir.filePath(QStringLiteral("nowhere.env"));
    EXPECT_NE(failureOf([&] { Config::load(missing); }).find("does not exist"), std::string::npos);
    // A directory is reported as not existing, just as a missing file is.
    EXPECT_NE(failureOf([&] { Config::load(dir.path()); }).find("does not exist"), std::string::npos);
    // A file holding only blank lines and a comment is refused as empty, just as a zero-length
    // one.
    for (const QByteArray &empty : {QByteArray(), QByteArray("\n  \n# only a comment\n")})
        EXPECT_NE(failureOf([&] { Config::load(write(dir, empty)); }).find("is empty"), std::string::npos);
    // A failed load leaves no values behind.
    EXPECT_FALSE(Config::value(QStringLiteral("BASE_URL")));
}

struct BaseUrlCase
{
    const char *file;
    const char *expected; // nullptr: refused
    const char *reason;
};

TEST_F(ConfigTest, theBaseAddressMustBeAnHttpAddressAndEndsWithASlash)
{
    // An address without a trailing slash gets one; a scheme other than http or https, a missing
    // scheme, or a missing host is refused.
    const BaseUrlCase cases[] = {
        {"BASE_URL=https://pms.example/api/", "https://pms.example/api/", nullptr},
        {"BASE_URL=http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api/", nullptr},
        {"OTHER=1", nullptr, "is missing"},
        {"BASE_URL=", nullptr, "is missing"},
        {"BASE_URL=ftp://pms.example/", nullptr, "not an http or https address"},
        {"BASE_URL=pms.example/api/", nullptr, "not an http or https address"},
        {"BASE_URL=http:///api/", nullptr, "not an http or https address"},
    };
    for (const BaseUrlCase &c : cases) {
        // Loading succeeds for every case; BASE_URL is checked only when baseUrl is called, which
        // is where the refusals are caught.
        Config::load(write(dir, c.file));
        if (c.expected) {
            EXPECT_EQ(Config::baseUrl(), QString::fromUtf8(c.expected)) << c.file;
        } else {
            const std::string error = failureOf([] { Config::baseUrl(); });
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
            EXPECT_NE(error.find("\"BASE_URL\""), std::string::npos) << error;
        }
    }
}

TEST_F(ConfigTest, theBaseAddressIsRefusedBeforeTheFileIsLoaded)
{
    EXPECT_NE(failureOf([] { Config::baseUrl(); }).find("has not been loaded"), std::string::npos);
}

TEST_F(ConfigTest, anEnvironmentVariableNamesAnotherFileOfTheSameFormat)
{
    const QString path = write(dir, "BASE_URL=http://elsewhere.test/api/\n");
    // The variable is read by filePath and load; once it is unset the loaded values stay, while
    // filePath goes back to the default .env.
    qputenv(Config::fileOverrideVariable, path.toLocal8Bit());
    EXPECT_EQ(Config::filePath(), path);
    Config::load();
    qunsetenv(Config::fileOverrideVariable);
    EXPECT_EQ(Config::baseUrl(), QStringLiteral("http://elsewhere.test/api/"));
    EXPECT_TRUE(Config::filePath().endsWith(QStringLiteral("/.env")));
}

} // namespace
