#pragma once

#include <QString>
#include <QtGlobal>

namespace quelmo {

class AppLocalizations;

// How far this machine's clock may stand from the server's before the desk is told.
inline constexpr qint64 clockNoticeThresholdMSecs = 5 * 60 * 1000;

// What the desk is told when its clock is off the server's by `offsetMSecs` (the shared clock's
// offset: positive when the server is ahead, so this clock is slow).
QString clockOffsetText(const AppLocalizations &loc, qint64 offsetMSecs);

// Shows clockOffsetText() in a warning toast when the learned offset is past the threshold, once
// for the life of the process (the header calls it after each synchronisation run). Returns
// whether it showed it now.
bool noticeClockOffsetOnce();
// Lets the next call show it again (tests).
void resetClockNoticeForTesting();

} // namespace quelmo
