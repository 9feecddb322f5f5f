#include "platform/storage/preferences_store.h"

#include "platform/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace quelmo::storage {

namespace {

void requirePlainKey(const QString &key)
{
    // QSettings reads '/' and '\' as group separators: such a key would address another entry.
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        throw std::invalid_argument("preferences: a key must be a non-empty plain name");
}

} // namespace

PreferencesError::PreferencesError(Reason reason, const QString &message, QString path)
    : std::runtime_error(QStringLiteral("Preferences: %1").arg(message).toStdString())
    , m_reason(reason)
    , m_path(std::move(path))
{}

PreferencesStore::PreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{}

PreferencesStore::~PreferencesStore()
{
    if (m_settings && m_unwritten)
        writeChanges();
}

void PreferencesStore::open()
{
    if (m_settings)
        return;
    if (m_filePath.isEmpty())
        m_filePath = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                         .filePath(defaultFileName);
    const QFileInfo file(m_filePath);
    const QString folder = file.absolutePath();
    // First, before the folder is made private: a path that names no file says nothing of the
    // folder around it.
    if (file.exists() && !file.isFile())
        throw PreferencesError(PreferencesError::Reason::cannotOpen,
                               QStringLiteral("%1 is not a file").arg(m_filePath), m_filePath);
    if (const auto problem = files::preparePrivateFolder(folder))
        throw PreferencesError(PreferencesError::Reason::cannotOpen, problem->cause, folder);
    // The folder is its owner's only, so nobody else reaches the file between a write that
    // makes it and the restriction that follows each write.
    files::restrictToOwner(m_filePath);
    // One that can be read but not written would fail every later save (each sign-in and
    // sign-out) with nothing to say why. Opening it for writing changes nothing in it.
    if (file.exists() && file.isReadable()) {
        QFile probe(m_filePath);
        if (!probe.open(QIODevice::ReadWrite))
            throw PreferencesError(
                PreferencesError::Reason::readOnly,
                QStringLiteral("%1 can only be read: %2").arg(m_filePath, probe.errorString()), m_filePath);
    }

    auto settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
    switch (settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        throw PreferencesError(PreferencesError::Reason::cannotOpen,
                               QStringLiteral("cannot read %1").arg(m_filePath), m_filePath);
    case QSettings::FormatError:
        throw PreferencesError(PreferencesError::Reason::cannotOpen,
                               QStringLiteral("%1 is not a valid preferences file").arg(m_filePath),
                               m_filePath);
    }
    m_settings = std::move(settings);
}

QSettings &PreferencesStore::settings() const
{
    if (!m_settings)
        throw PreferencesError(PreferencesError::Reason::notOpen, QStringLiteral("the store is not open"));
    return *m_settings;
}

std::optional<QString> PreferencesStore::text(const QString &key) const
{
    requirePlainKey(key);
    const QVariant value = settings().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void PreferencesStore::setText(const QString &key, const QString &value)
{
    requirePlainKey(key);
    settings().setValue(key, value);
    changed();
}

std::optional<QStringList> PreferencesStore::textList(const QString &key) const
{
    requirePlainKey(key);
    if (!settings().contains(key))
        return std::nullopt;
    // In memory a list is what was set. Read back from the file, QSettings gives a list of two
    // or more as a variant list, a list of one as its only text, and an empty list as an invalid
    // value.
    const QVariant value = settings().value(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return value.toStringList();
    case QMetaType::QString:
        return QStringList{value.toString()};
    case QMetaType::UnknownType:
        return QStringList{};
    default:
        return std::nullopt;
    }
}

void PreferencesStore::setTextList(const QString &key, const QStringList &values)
{
    requirePlainKey(key);
    settings().setValue(key, values);
    changed();
}

void PreferencesStore::remove(const QString &key)
{
    requirePlainKey(key);
    settings().remove(key);
    changed();
}

bool PreferencesStore::contains(const QString &key) const
{
    requirePlainKey(key);
    return settings().contains(key);
}

void PreferencesStore::flush()
{
    static_cast<void>(settings()); // throws when the store is not open
    if (!writeChanges())
        throw PreferencesError(PreferencesError::Reason::cannotWrite,
                               QStringLiteral("cannot write %1").arg(m_filePath), m_filePath);
}

void PreferencesStore::changed()
{
    m_unwritten = true;
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QTimer::singleShot(0, &m_timerContext, [this] {
        m_writeScheduled = false;
        writeChanges();
    });
}

bool PreferencesStore::writeChanges()
{
    if (!m_unwritten)
        return true;
    if (m_writeFailed) {
        // A QSettings object keeps its first error for good, so a later success could not be
        // seen on it. A new object on the same file shares its unwritten changes (QSettings
        // keeps them per file) as long as the old one is alive, and writes them as it opens.
        const auto previous =
            std::exchange(m_settings, std::make_unique<QSettings>(m_filePath, QSettings::IniFormat));
    }
    m_settings->sync();
    m_writeFailed = m_settings->status() != QSettings::NoError;
    if (!m_writeFailed)
        files::restrictToOwner(m_filePath);
    m_unwritten = m_writeFailed;
    return !m_writeFailed;
}

} // namespace quelmo::storage
