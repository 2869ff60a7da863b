#include "question_set.h"

namespace quiz {

// The texts are reproduced as the quiz was written, typos and all: the caption of
// question 2 mixes Cyrillic and Latin letters, and question 3 has two options numbered "3".
static constexpr QuestionSet TheQuestions{{
    {"Чем отличаются шины в настоящее время?",
     {"1 Скоростью", "2 Производительностью", "3 Цветом", "4 Разъемами"}},
    {"Назначение шины НyреrТrаnsport",
     {"1 Обмен информации между всей системой", "2 Обмен информации между Мат.Платой и HDD",
      "3 Обмен информации между HDD и микропроцессором",
      "4 Обмен инфмации между ОЗУ и микропроцессором"}},
    {"Назначение шины PCI",
     {"1 Шина для ОЗУ", "2 Шина для HDD", "3 Шина для CD/DVD Rom", "3 Шина для микропроцессора"}},
    {"Назначение шины USB",
     {"1 Подключение HDD", "2 Подключение CD/DVD", "3 Подключение микропроцессора",
      "4 Подключение съемных запоминающих устройтсв"}},
    {"Шина Bluetooth",
     {"1 Подключение удаленных устройств", "2 Сканирование системы компьютера",
      "3 Шина видеоадаптера", "4 Обмен информации между микропроцессором и HDD"}},
}};

static constexpr AnswerKey TheKey{0, 0, 0, 3, 0};

const QuestionSet &questionSet() { return TheQuestions; }

const AnswerKey &answerKey() { return TheKey; }

} // namespace quiz
