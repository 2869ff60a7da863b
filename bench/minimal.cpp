// The floors the quiz's start-up is measured against: the smallest Qt 6 Widgets program with
// one empty window of the quiz's size, closed the same way; with "--text", the same window
// showing one line of text, which is what any window with text pays for its fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Тест"));
    window.move(274, 127);
    window.resize(721, 731);
    if (argc > 1 && !std::strcmp(argv[1], "--text"))
        new QLabel(QStringLiteral("Ответил верно на 5 из 5-и вопросов"), &window);
    window.show();
    return app.exec();
}
