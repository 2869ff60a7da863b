#include "desktop/ScreenReaderPlatform.h"

// Orca speaks the name of a panel (what Qt makes of a group box) that holds a radio button
// before the option on every move within it (Orca 47 on); a form's name it speaks once, as
// the question is entered.
QAccessible::Role questionRole() { return QAccessible::Form; }

// Qt's own announcement, or the window's notification object, reaches AT-SPI: nothing more.
void announceOnPlatform(QWidget *, const QString &) {}
