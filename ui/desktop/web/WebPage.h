#pragma once

// What the quiz needs of a web page before its window is built: the fonts it is designed
// with, which a page cannot ask the system for, carried in the program and registered with
// Qt. Call once the application exists.
void addCarriedFonts();
