#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace quelmo {

class AppLocalizations;

// Where a picture or a logo comes from: a file the user chooses. The application asks through a
// file dialog; tests install a picker that answers with a file of their own.
class ImageFileChooser
{
public:
    virtual ~ImageFileChooser() = default;
    // The chosen file's path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseImageFile(QWidget *parent) = 0;
};

// The chooser in use: the file dialog unless a test installed another.
ImageFileChooser &imageFileChooser();

// Installs `chooser` for the lifetime of the override (tests).
class ScopedImageFileChooser
{
public:
    explicit ScopedImageFileChooser(ImageFileChooser &chooser);
    ~ScopedImageFileChooser();
    ScopedImageFileChooser(const ScopedImageFileChooser &) = delete;
    ScopedImageFileChooser &operator=(const ScopedImageFileChooser &) = delete;

private:
    ImageFileChooser *m_previous;
};

// The largest picture file accepted, in bytes (5 MiB): pictures are stored and sent as they are.
inline constexpr qint64 maxImageFileSize = 5 * 1024 * 1024;

// A refused file: its message is ready to show, in the language asked for.
struct ImageFileError
{
    QString message;
};

// The bytes of an image file, unchanged, once checked: at most maxImageFileSize bytes, and a
// picture Qt can decode. Otherwise the reason (unreadable file, too large, not an image).
struct PickedImage
{
    QByteArray bytes;
    std::optional<ImageFileError> error;
};
PickedImage readImageFile(const QString &path, const AppLocalizations &loc);

// Asks for an image file and reads it: nothing when the user cancelled; the bytes or the reason
// of a refusal otherwise. A refusal is also shown as an error toast by the callers.
//     const std::optional<PickedImage> picked = pickImage(this);
std::optional<PickedImage> pickImage(QWidget *parent);

} // namespace quelmo
