#pragma once

#include <QString>

class QDialog;

namespace quelmo {

class DecoratedBox;

// The title bar of a dialog form: the title in white and a close button (white cross) on blue,
// corners of radius 5. The button closes `dialog` (rejects it); without one, the window the
// header stands in.
//     column->addWidget(customFormHeader(loc.pick(u"Nouvel utilisateur", u"New user"), this));
DecoratedBox *customFormHeader(const QString &title, QDialog *dialog = nullptr);

} // namespace quelmo
