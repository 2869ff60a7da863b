#include "ApplicationTitle.h"
#include "QuitSignals.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

int main(int argc, char *argv[])
{
    // The window lays itself out for the screen's density by its own rule, in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUIZ_APP_ID)); // its desktop entry
    // Read as what it is: left to guess the format, Qt would load every image plugin to ask.
    QApplication::setWindowIcon(QPixmap::fromImage(QImage(QStringLiteral(":/assets/icon.png"), "PNG")));
    QuitSignals quitSignals;

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
