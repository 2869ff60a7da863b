#pragma once

// Takes Qt's scaling variables out of the environment and turns Qt's own scaling off: the
// window's own density rule is the only scaling, and the picture never scales. On Windows
// that also keeps Qt from scaling by the display's scale factor (125 % at 120 dpi), so that
// the density rule sees the display's dpi as it does on Linux. Call before Qt starts.
void neutraliseQtScaling();
