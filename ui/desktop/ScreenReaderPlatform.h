#pragma once

#include <QAccessible>

class QString;
class QWidget;

// What each platform's screen readers need of the window's accessibility beyond what Qt gives
// them, answered in the platform's own folder.

// The role of a question, a caption over its four options: the one the platform's screen
// readers announce with the caption once, as the question is entered, and as the group of
// its options.
QAccessible::Role questionRole();

// Tells the platform's screen readers a new line of `window` themselves, where Qt's own
// accessibility does not pass one on (UI Automation's notifications). Also with no screen
// reader listening: the platform's own call finds out.
void announceOnPlatform(QWidget *window, const QString &line);
