/*
 * Builds the process-wide error logger on spdlog with two sinks fed the same message: standard
 * output, where each message line is framed in a coloured box, and an append-only file under the
 * Documents folder, where each line gets a plain prefix. init() prepares the folder and opens the
 * file, throwing LocalFileError on failure, and only then replaces the stored instance. instance()
 * and the printError functions reach that instance. The JSON and map overloads first render their
 * input as text with two-blank indentation, then go the same way as plain text.
 */
#include "base/log_service.h"

#include "platform/files/private_files.h"
#include "base/local_file_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

#include <spdlog/logger.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <mutex>
#include <stdexcept>

namespace quelmo {
namespace {

constexpr QStringView colourOn = u"\x1b[38;5;196m";
constexpr QStringView colourOff = u"\x1b[0m";
constexpr int borderLength = 119;

// The file output, through QFile so that any path the platform gives (non-ASCII user folders on
// Windows included) opens. Appends, never truncates; every entry goes straight to the file.
class AppendFileSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    explicit AppendFileSink(const QString &path)
        : m_file(path)
    {
        // Private from its creation, and made so when found readable by others.
        files::createPrivateFile(path);
        files::restrictToOwner(path);
        // A failed open becomes a notWritable LocalFileError naming the file, and it propagates
        // out of init().
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw LocalFileError(
                LocalFileError::Item::logFile, LocalFileError::Problem::notWritable, path,
                QStringLiteral("Cannot open the log file %1: %2").arg(path, m_file.errorString()));
    }

protected:
    void sink_it_(const spdlog::details::log_msg &message) override
    {
        // base_sink locks its mutex around this call, so entries from several threads do not
        // interleave in the file.
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        const auto size = static_cast<qint64>(formatted.size());
        // Thrown into spdlog, whose error handler reports it on the console.
        if (m_file.write(formatted.data(), size) != size)
            throw spdlog::spdlog_ex("cannot write the log file: " + m_file.errorString().toStdString());
    }
    void flush_() override { m_file.flush(); }

private:
    QFile m_file;
};

// reserve sizes the result exactly, so the three appends do not reallocate.
QString line(const QString &text)
{
    QString coloured;
    coloured.reserve(colourOn.size() + text.size() + colourOff.size());
    coloured.append(colourOn).append(text).append(colourOff);
    return coloured;
}

// Example: "a\nb" gives four lines (the top border, "│ ⛔ a", "│ ⛔ b" and the bottom border), each
// wrapped by line() and joined by line feeds. The final line feed is added by EntryFormatter.
QString box(const QString &message)
{
    QStringList lines;
    lines.append(line(QString(u'\u250C') + QString(borderLength, u'\u2500')));
    for (const QString &messageLine : message.split(u'\n'))
        lines.append(line(QStringLiteral("\u2502 \u26D4 ") + messageLine));
    lines.append(line(QString(u'\u2514') + QString(borderLength, u'\u2500')));
    return lines.join(u'\n');
}

// split keeps empty parts, so an empty message still gives one line, "⛔ ", and blank lines inside
// a message keep their prefix.
QString plainLines(const QString &message)
{
    QStringList lines;
    for (const QString &messageLine : message.split(u'\n'))
        lines.append(QStringLiteral("\u26D4 ") + messageLine);
    return lines.join(u'\n');
}

// Formats an entry (the message as logged, in UTF-8) for one output, ended by a line feed: the
// console shows the red box, the file keeps plain text that any editor reads.
class EntryFormatter final : public spdlog::formatter
{
public:
    using Shape = QString (*)(const QString &);

    explicit EntryFormatter(Shape shape)
        : m_shape(shape)
    {}

    void format(const spdlog::details::log_msg &message, spdlog::memory_buf_t &dest) override
    {
        // The payload is the UTF-8 that error() produced, so decoding it here gets the QString
        // back. The shape applies to the whole message, so every line gets its prefix.
        const QString text = QString::fromUtf8(message.payload.data(), qsizetype(message.payload.size()));
        const QByteArray entry = m_shape(text).toUtf8() + '\n';
        dest.append(entry.constData(), entry.constData() + entry.size());
    }

    // The copy keeps the same shape function, so every copy formats entries identically.
    std::unique_ptr<spdlog::formatter> clone() const override
    {
        return std::make_unique<EntryFormatter>(m_shape);
    }

private:
    Shape m_shape;
};

// QJsonDocument indents by four blanks per level; the log uses two. Strings hold no raw line
// feeds, so the leading blanks of a line are all indentation.
QString indentedJson(const QJsonDocument &document, bool empty)
{
    // Empty input skips the indented rendering and is written as "{}" or "[]" on one line.
    if (empty)
        return document.isObject() ? QStringLiteral("{}") : QStringLiteral("[]");
    QStringList lines = QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed().split(u'\n');
    for (QString &text : lines) {
        qsizetype blanks = 0;
        while (blanks < text.size() && text[blanks] == u' ')
            ++blanks;
        // Halving each run of leading blanks turns four per level into two: eight blanks at depth
        // two become four.
        text.remove(0, blanks / 2);
    }
    return lines.join(u'\n');
}

// Empty means no override, and init() then asks QStandardPaths for the Documents folder.
QString &documentsOverride()
{
    static QString s_folder;
    return s_folder;
}

// Holds the single instance. Each init() replaces it, destroying the previous service, whose
// destructor flushes its logger.
std::unique_ptr<LogService> &currentService()
{
    static std::unique_ptr<LogService> s_service;
    return s_service;
}

} // namespace

struct LogService::Impl
{
    QString filePath;
    std::shared_ptr<spdlog::logger> logger;
};

LogService::LogService(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{}

LogService::~LogService()
{
    m_impl->logger->flush();
}

QCoro::Task<void> LogService::init()
{
    const QString documents = documentsOverride().isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : documentsOverride();
    using Item = LocalFileError::Item;
    using Problem = LocalFileError::Problem;
    // writableLocation returns an empty string when the location cannot be determined; the error
    // then carries no path.
    if (documents.isEmpty())
        throw LocalFileError(Item::logFolder, Problem::cannotCreate, QString(),
                             QStringLiteral("Cannot find the Documents folder for the log"));
    const QString folder = documents + QStringLiteral("/Quelmo");
    if (const auto problem = files::preparePrivateFolder(folder)) {
        // A cannotCreate problem maps to cannotCreate; every other kind is reported as
        // notWritable.
        if (problem->kind == files::FolderProblem::Kind::cannotCreate)
            throw LocalFileError(
                Item::logFolder, Problem::cannotCreate, folder,
                QStringLiteral("Cannot create the log folder %1: %2").arg(folder, problem->cause));
        throw LocalFileError(
            Item::logFolder, Problem::notWritable, folder,
            QStringLiteral("Cannot write in the log folder %1: %2").arg(folder, problem->cause));
    }

    auto impl = std::make_unique<Impl>();
    impl->filePath = folder + QStringLiteral("/logs.txt");
    // Building the sink creates and opens the file, so a failure throws here before
    // currentService() is touched, and any earlier service stays in place.
    auto file = std::make_shared<AppendFileSink>(impl->filePath);
    auto console = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    impl->logger = std::make_shared<spdlog::logger>("quelmo", spdlog::sinks_init_list{console, file});
    // A line feed ends an entry on every platform.
    console->set_formatter(std::make_unique<EntryFormatter>(&box));
    file->set_formatter(std::make_unique<EntryFormatter>(&plainLines));
    // Entries below error level are dropped, and each error entry is flushed at once.
    impl->logger->set_level(spdlog::level::err);
    impl->logger->flush_on(spdlog::level::err);

    // The constructor is private, so make_unique cannot call it; new inside this member can.
    currentService().reset(new LogService(std::move(impl)));
    co_return;
}

LogService &LogService::instance()
{
    if (!currentService())
        throw std::runtime_error("LogService must be initialized");
    return *currentService();
}

void LogService::setDocumentsFolderOverride(const QString &folder)
{
    documentsOverride() = folder;
}

const QString &LogService::filePath() const
{
    return m_impl->filePath;
}

void LogService::error(const QString &message)
{
    // spdlog takes a byte view, so the message travels as UTF-8 and the formatters decode it
    // again.
    const QByteArray entry = message.toUtf8();
    m_impl->logger->log(spdlog::level::err, spdlog::string_view_t(entry.constData(), size_t(entry.size())));
}

void LogService::error(const QJsonObject &message)
{
    error(indentedJson(QJsonDocument(message), message.isEmpty()));
}

void LogService::error(const QJsonArray &message)
{
    error(indentedJson(QJsonDocument(message), message.isEmpty()));
}

void LogService::error(const QVariantMap &message)
{
    // The map becomes a QJsonObject first, so it gets the same indentation and the same "{}" for
    // an empty map.
    error(QJsonObject::fromVariantMap(message));
}

void printError(const QString &message)
{
    LogService::instance().error(message);
}

void printError(const QJsonObject &message)
{
    LogService::instance().error(message);
}

void printError(const QJsonArray &message)
{
    LogService::instance().error(message);
}

void printError(const QVariantMap &message)
{
    LogService::instance().error(message);
}

} // namespace quelmo
