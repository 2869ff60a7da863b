#pragma once

#include "question_set.h"

#include <array>
#include <string>

namespace quiz {

// The selection index of each question's group, in question order.
using Selection = std::array<int, QuestionCount>;

struct QuizResult {
    std::array<bool, QuestionCount> correct{};
    int score() const;
};

QuizResult checkAnswers(const Selection &selection, const AnswerKey &key = answerKey());

// "Ответил верно на N из 5-и вопросов"; the "5" is part of the wording, not a count.
std::string resultLine(int score);

} // namespace quiz
