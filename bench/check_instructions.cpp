// Instructions per check, counted by Callgrind: repeatable where wall time on a shared
// machine is not. Fills the result box with N lines uninstrumented, then counts 1 000 checks.
//
//     valgrind --tool=callgrind --instr-atstart=no build/bench/check_instructions N
#include "Unit1.h"
#include "widgets/ResultBox.h"

#include <QApplication>

#include <valgrind/callgrind.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1::setUpApplication(96); // as the program does
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000;
    TForm1 form(96);
    form.show();
    for (int i = 0; i < lines; ++i)
        form.memo1->addLine(QStringLiteral("Ответил верно на 0 из 5-и вопросов"));
    QCoreApplication::processEvents();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < 1000; ++i)
        form.Button1Click();
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}
