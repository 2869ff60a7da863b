#include "ApplicationTitle.h"
#include "ClearStyle.h"
#include "DisplayChoice.h"
#include "QuitSignals.h"
#include "Unit1.h"
#include "icon.xpm"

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
    // The window is the application: what Qt builds in the application's font (the text
    // box's first, stand-in document, its context menu) takes the window's, and no other
    // font is loaded for it.
    QApplication::setFont(TForm1::defaultFont());
    // The desktop's style, with the focus and radio circles drawn so that every student sees
    // them; the application's one style, so that no second one is made.
    QApplication::setStyle(new ClearStyle);
    QuitSignals quitSignals;

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
