#pragma once

// Accessibility for the window's own kinds of control, next to what Qt provides for its
// widgets: a static text reads as a label with its text; the picture is decoration and is
// kept out of a screen reader's way.
void installAccessibility();
