#include "desktop/Platform.h"

#include "desktop/web/WebPage.h"

// A page has one platform, and no signals: closing the tab ends the program. Qt's own scaling
// stays on there, as the browser's zoom and a high-density screen are its device pixel ratio,
// and the window's density rule sees 96 dpi.
bool preparePlatform(const char *) { return true; }

// A page has no fonts of its own to ask for: the quiz's are registered before the window's
// fonts are made.
void startWithApplication() { addCarriedFonts(); }

void watchWindow(QWidget *) {} // closing the tab ends it; no other program destroys its window
