#include "Unit1.h"
#include "desktop/Platform.h"
#include "icon.xpm"
#include "rules/ApplicationTitle.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char *argv[])
{
    const char *program = argc > 0 && argv[0] ? argv[0] : "interfaces-quiz";
    if (!preparePlatform(program))
        return 1;

    // The program takes no arguments, so Qt gets none of its own options (-reverse, -stylesheet ...).
    int qtArgc = 1;
    char *qtArgv[] = {const_cast<char *>(program), nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUIZ_APP_ID)); // its desktop entry
    // Built in as XPM, which Qt reads itself: a PNG reader asks every image plugin first.
    QApplication::setWindowIcon(QPixmap(icon_xpm));
    startWithApplication();
    TForm1::setUpApplication();

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
