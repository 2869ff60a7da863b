#pragma once

#include <QString>

// Whether a screen reader's listener for this AT-SPI event hears a window's activation or a
// change of the keyboard focus: a whole class ("window:", "focus:", "object:"), window events,
// focus events and object state changes, in either spelling the registry gives
// ("Window:Activate", "object:state-changed:focused").
bool hearsFocusChanges(const QString &event);
