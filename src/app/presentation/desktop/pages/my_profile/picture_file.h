#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelmo {

class AppLocalizations;

// The largest picture file accepted: the picture travels to the server with the user's record.
inline constexpr qint64 maxPictureFileBytes = 2 * 1024 * 1024;

// A picked file, read and checked: `bytes` when it is a PNG or JPEG picture Qt decodes and no
// larger than maxPictureFileBytes, else `error`, the message to show (in the language of `loc`).
struct PictureFile
{
    QByteArray bytes{};
    std::optional<QString> error{};
};
PictureFile readPictureFile(const QString &path, const AppLocalizations &loc);

} // namespace quelmo
