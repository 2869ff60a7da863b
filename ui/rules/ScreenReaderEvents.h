#pragma once

#include <QString>

// Whether a screen reader's listener for this AT-SPI event hears a window's activation or a
// change of the keyboard focus: a whole class ("window:", "focus:", "object:"), a window's
// activation, every state change or its focused or active state, in either spelling
// ("Window:Activate" as the registry gives it, "object:state-changed:focused" as a screen
// reader registers it).
bool hearsFocusChanges(const QString &event);
