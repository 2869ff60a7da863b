#pragma once

class QWidget;

// Ends the program with status 0, as a close does, when another X client destroys the
// window's native window (xdotool windowclose, a session cleaning up): nothing could show it
// again, and a program left running without it could only be killed. Where Qt itself
// destroys the native window, it has let go of it first, and nothing happens. X only.
void endWhenDestroyedFromOutside(QWidget *window);
