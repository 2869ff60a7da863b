#include "Unit1.h"
#if defined(Q_OS_WIN)
#include "desktop/QtScaling.h"
#include "desktop/SessionEnd.h"
#elif defined(Q_OS_WASM)
#include "desktop/web/WebPage.h"
#else
#include "desktop/DisplayChoice.h"
#include "desktop/QuitSignals.h"
#endif
#include "icon.xpm"
#include "rules/ApplicationTitle.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char *argv[])
{
    const char *program = argc > 0 && argv[0] ? argv[0] : "interfaces-quiz";
#if defined(Q_OS_WIN)
    neutraliseQtScaling(); // Windows has one display and one platform: nothing to choose
#elif defined(Q_OS_WASM)
    // A page has one platform, and no signals: closing the tab ends the program. Qt's own
    // scaling stays on there, as the browser's zoom and a high-density screen are its device
    // pixel ratio, and the window's density rule sees 96 dpi.
#else
    QuitSignals::install(); // first: a start that hangs inside Qt must still end on a quit signal
    if (!prepareDisplay(program))
        return 1;
#endif

    // The program takes no arguments, so Qt gets none of its own options (-reverse, -stylesheet ...).
    int qtArgc = 1;
    char *qtArgv[] = {const_cast<char *>(program), nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUIZ_APP_ID)); // its desktop entry
    // Built in as XPM, which Qt reads itself: a PNG reader asks every image plugin first.
    QApplication::setWindowIcon(QPixmap(icon_xpm));
#ifdef Q_OS_WASM
    addCarriedFonts(); // before the window's fonts are made
#endif
    TForm1::setUpApplication();
#if defined(Q_OS_WIN)
    endWithTheSession();
#elif !defined(Q_OS_WASM)
    QuitSignals quitSignals;
#endif

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
