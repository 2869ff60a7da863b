#pragma once

class QWidget;

// What the program asks of the platform it runs on. Each platform answers in its own folder,
// the one CMake builds: desktop/linux (X11 and Wayland, POSIX signals, AT-SPI), desktop/windows
// (the session's messages, UI Automation), desktop/web (a page in a web browser).

// First thing in main, before the application object: false where the program cannot start
// here, the reason said on stderr.
bool preparePlatform(const char *program);

// Once the application object exists, before the window is built. What it starts lasts as
// long as the application.
void startWithApplication();

// Once the window is built.
void watchWindow(QWidget *window);
