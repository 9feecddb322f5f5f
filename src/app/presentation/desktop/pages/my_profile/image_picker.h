#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace quelmo {

class AppLocalizations;

// Asks the person for a picture file on disk. The application's picker is the system's file
// dialog; tests put their own in place with ScopedImagePickerOverride.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    // The chosen file's path, or nothing when the person cancels.
    virtual std::optional<QString> pickImage(QWidget *parent) = 0;
};

// The picker in use: the override of a test when one is in place, else the file dialog.
ImagePicker &imagePicker();

// Puts `picker` in place of the file dialog for as long as it lives (it must outlive the scope).
class ScopedImagePickerOverride final
{
public:
    explicit ScopedImagePickerOverride(ImagePicker &picker);
    ~ScopedImagePickerOverride();
    ScopedImagePickerOverride(const ScopedImagePickerOverride &) = delete;
    ScopedImagePickerOverride &operator=(const ScopedImagePickerOverride &) = delete;

private:
    ImagePicker *m_previous;
};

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
