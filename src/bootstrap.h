#pragma once

class QApplication;

namespace quelmo {

// Starts the application in its fixed order and runs the event loop until the window closes.
int runApplication(QApplication &app);

} // namespace quelmo
