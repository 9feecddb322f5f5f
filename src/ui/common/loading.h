#pragma once

#include <QColor>

class QWidget;

namespace quelmo {

namespace widgets {
class Spinner;
}

// The loading state of a watched list or figure: the spinner (36 px, stroke 3, primary blue)
// centred in whatever space the returned widget is given.
//     stack->addWidget(customLoading());
QWidget *customLoading(QWidget *parent = nullptr);

// The small spinner of a busy button: 15 x 15, stroke 2, in `color`. BusyButton shows it for you.
widgets::Spinner *customBtnLoading(const QColor &color = Qt::white, QWidget *parent = nullptr);

} // namespace quelmo
