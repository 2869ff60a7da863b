#include "Unit1.h"
#include "desktop/DisplayChoice.h"
#include "desktop/QuitSignals.h"
#include "icon.xpm"
#include "rules/ApplicationTitle.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char *argv[])
{
    QuitSignals::install(); // first: a start that hangs inside Qt must still end on a quit signal
    const char *program = argc > 0 && argv[0] ? argv[0] : "interfaces-quiz";
    if (!prepareDisplay(program))
        return 1;

    // The program takes no arguments, so Qt gets none of its own options (-reverse, -stylesheet ...).
    int qtArgc = 1;
    char *qtArgv[] = {const_cast<char *>(program), nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUIZ_APP_ID)); // its desktop entry
    // Built in as XPM, which Qt reads itself: a PNG reader asks every image plugin first.
    QApplication::setWindowIcon(QPixmap(icon_xpm));
    TForm1::setUpApplication();
    QuitSignals quitSignals;

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
