/*
 * Turns five selections into per-question flags, their count and a sentence.
 */
#include "answer_checking.h"

#include <algorithm>

namespace quiz {

int QuizResult::score() const { return int(std::count(correct.begin(), correct.end(), true)); }

QuizResult checkAnswers(const Selection &selection, const AnswerKey &key)
{
    QuizResult result;
    // With the default key, an unanswered -1 matches nothing and counts as wrong.
    for (int n = 0; n < QuestionCount; ++n)
        result.correct[n] = selection[n] == key[n];
    return result;
}

std::string resultLine(int score)
{
    return "Ответил верно на " + std::to_string(score) + " из 5-и вопросов";
}

} // namespace quiz
