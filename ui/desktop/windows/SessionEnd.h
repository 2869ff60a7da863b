#pragma once

// How Windows ends the program from outside, beside Linux's quit signals (QuitSignals):
// - the end of the session (log-off, shutdown, restart): once every program has agreed
//   (WM_QUERYENDSESSION, which Qt answers yes), WM_ENDSESSION comes, and the process ends
//   with status 0 before Windows ends it itself; the quiz holds nothing to save;
// - a close request (WM_CLOSE, as taskkill without /F sends it) reaches the window as a
//   close, which ends the program with status 0 even while it is hidden.
// Windows only; installs for the rest of the process's life. Call once QApplication exists.
void endWithTheSession();
