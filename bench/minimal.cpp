// The floors the quiz's start-up is measured against. Without arguments: the smallest Qt 6
// Widgets program, one empty window of the quiz's size, closed the same way. With "--texts":
// the same window showing every text of the quiz in its fonts, one plain QLabel a text
// (title, subtitle, credit, the five captions, the twenty options, the two button texts),
// which is what any window with this text pays for fontconfig, the font database and the
// glyphs. Texts, faces, sizes and weights are read from the quiz's own design table. Built for
// the web (scripts/web-build.sh --floor), it is the second, with the quiz's fonts carried.
#include "Unit1Design.h"
#include "question_set.h"
#include "rules/DesignLook.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#ifdef Q_OS_WASM
#include "desktop/web/WebPage.h"
#endif

#include <cstring>

namespace {

QFont plainFont(const FontDesign &font)
{
    QFont f(installedFace(font.face));
    f.setPixelSize(font.pixelHeight);
    f.setBold(font.bold);
    return f;
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QLabel *addLabel(QWidget *window, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, window);
    label->move(x, y);
    return label;
}

void addTexts(QWidget *window)
{
    window->setFont(plainFont(Form1Window.font));
    for (const ControlDesign &row : Form1Controls) {
        if (row.kind == ControlKind::StaticText || row.kind == ControlKind::PushButton) {
            QLabel *label = addLabel(window, QString::fromUtf8(row.text), row.left, row.top);
            if (row.font.face)
                label->setFont(plainFont(row.font));
        } else if (row.kind == ControlKind::RadioGroup) {
            const quiz::Question &question = quiz::questionSet().at(row.question - 1);
            addLabel(window, text(question.caption), row.left + 8, row.top);
            for (int i = 0; i < quiz::OptionCount; ++i)
                addLabel(window, text(question.options[i]), row.left + 24, row.top + 20 * (i + 1));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
#ifdef Q_OS_WASM
    addCarriedFonts(); // a page has no fonts of its own: the floor carries the quiz's
#endif
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(Form1Window.title));
    window.move(Form1Window.left, Form1Window.top);
    window.resize(721, 731); // the quiz's client size inside its frame
    // In a web browser, where a program takes no arguments, it is always the floor with the texts.
    const bool web = QGuiApplication::platformName() == QLatin1String("wasm");
    if (web || (argc > 1 && !std::strcmp(argv[1], "--texts")))
        addTexts(&window);
    window.show();
    return app.exec();
}
