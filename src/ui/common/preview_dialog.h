#pragma once

#include <QByteArray>
#include <QString>

class QDialog;
class QWidget;

namespace quelmo {

// Opens a modal dialog over `parent`'s window showing a picture in a 500 x 500 box: the bytes when
// given, else the picture at `link` when it is not empty, else the person icon (the avatar's
// rules, in a rounded square). The dialog is deleted once closed.
//     previewDialog(this, room.link, room.bytes);
QDialog *previewDialog(QWidget *parent, const QString &link, const QByteArray &bytes = {});

} // namespace quelmo
