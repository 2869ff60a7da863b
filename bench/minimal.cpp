// The floor the quiz's start-up is measured against: the smallest Qt 6 Widgets program with
// one empty window of the quiz's size, closed the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Тест"));
    window.move(274, 127);
    window.resize(721, 731);
    window.show();
    return app.exec();
}
