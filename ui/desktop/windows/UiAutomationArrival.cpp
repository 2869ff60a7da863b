#include "desktop/ScreenReaderArrival.h"

// A UI Automation client (Narrator, NVDA) asks for the focused element itself when it starts,
// and Qt's provider answers from the widgets as they are: nothing to tell.
void tellArrivingScreenReaders() {}
