// A top-level window placed as the quiz places its own (FramePlacement), whose native window
// is made anew on request: the frame watcher must follow it. Each line on standard input
// destroys the native window and shows the widget again, which makes Qt create a new one.
// Each native window's id is written on standard output as it is shown.
#include "desktop/FramePlacement.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("recreated window"));
    FramePlacement placement(&window, QRect(274, 127, 723, 756));
    placement.place(QSize(713, 721));
    const auto shown = [&window] {
        window.show();
        std::printf("0x%llx\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    };
    shown();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (read(STDIN_FILENO, line, sizeof line) <= 0) {
            app.quit();
            return;
        }
        window.hide();
        window.windowHandle()->destroy();
        shown();
    });
    return app.exec();
}
