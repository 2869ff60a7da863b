#include "ApplicationTitle.h"
#include "DisplayChoice.h"
#include "QuitSignals.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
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
    // Read as what it is: left to guess the format, Qt would load every image plugin to ask.
    QApplication::setWindowIcon(QPixmap::fromImage(QImage(QStringLiteral(":/assets/icon.png"), "PNG")));
    QuitSignals quitSignals;

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
