#pragma once

// Tells a screen reader that arrives over the open window which window is active and where
// the keyboard focus is in it. Toolkits tell both only as they change, so a screen reader
// turned on over the open quiz, or one that listened already while the quiz's accessibility
// came up after its window became active (a busy machine), would stay silent until the
// student's first key. Call once, as accessibility is installed.
void tellArrivingScreenReaders();
