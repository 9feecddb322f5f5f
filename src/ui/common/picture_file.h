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

// The largest picture file accepted, in bytes: pictures are stored and sent to the server as they
// are. 5 MiB for a room picture or a hotel logo; 2 MiB for a user's picture, which is also kept
// with the signed-in user and the profiles remembered on the machine.
inline constexpr qint64 maxPictureBytes = 5 * 1024 * 1024;
inline constexpr qint64 maxUserPictureBytes = 2 * 1024 * 1024;

// The one check of what a picture may be, for logos, room pictures and user pictures alike: a PNG
// or a JPEG (told by its content, not by a file name) that decodes. The decoding is tried at a
// small size, so a large photo costs little memory and is accepted. Null when accepted, else the
// message to show, in the language of `loc`. Other formats (SVG, BMP, XPM, PPM...) are refused:
// the server and the other places that show the picture expect one of these two.
std::optional<QString> pictureError(const QByteArray &bytes, const AppLocalizations &loc);

// A picked file, read and checked: `bytes`, unchanged, when it is no larger than `maxBytes` and
// passes pictureError(); else `error`, the message to show.
struct PictureFile
{
    QByteArray bytes{};
    std::optional<QString> error{};
};
PictureFile readPictureFile(const QString &path, qint64 maxBytes, const AppLocalizations &loc);

// How large a picture is kept: its largest side, at most the size the screens show it at, and the
// bytes of its encoding. A push sends a picture both as a file and as one form field per byte
// (about 100 bytes each), so the bytes set the size of the push: 90 KiB keeps a user's or a hotel's
// push under 10 MB. A user's picture and a hotel logo show at 512 px at most (the screens
// recommend 512x512); a room picture fills the gallery, 800 px wide.
struct PictureKeep
{
    int maxSide;
    qsizetype maxBytes;
};
inline constexpr PictureKeep userPictureKeep{512, 90 * 1024};
inline constexpr PictureKeep logoKeep{512, 90 * 1024};
inline constexpr PictureKeep roomPictureKeep{1024, 256 * 1024};

// The form a checked picture is stored and sent in: decoded, turned upright by its orientation
// tag, scaled down to fit the kept side (never up) and encoded once as JPEG (what the server's file
// parts are named and typed as), transparency laid on white; the quality steps down until the
// encoding fits the kept bytes. A JPEG already upright and within both is kept as it is. Empty
// when the bytes do not decode (pictureError() refuses those first).
QByteArray storedPicture(const QByteArray &bytes, PictureKeep keep);

// Asks for a picture file and reads it: nothing when the user cancelled; the bytes or the reason
// of a refusal otherwise (the callers show a refusal as a toast).
//     const std::optional<PictureFile> picked = pickPicture(this, maxPictureBytes);
std::optional<PictureFile> pickPicture(QWidget *parent, qint64 maxBytes);

// The same, for the screens that take a new picture: the accepted file in its stored form
// (storedPicture()); nothing when the user cancelled or the file was refused, whose
// reason then shows in a toast.
//     if (const std::optional<QByteArray> bytes = pickAcceptedPicture(this, maxPictureBytes, logoKeep)) ...
std::optional<QByteArray> pickAcceptedPicture(QWidget *parent, qint64 maxBytes, PictureKeep keep);

} // namespace quelmo
