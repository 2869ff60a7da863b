#pragma once

#include <array>
#include <string_view>

namespace quiz {

inline constexpr int QuestionCount = 5;
inline constexpr int OptionCount = 4;

// Selection index of a question group: 0..3 for the chosen option, -1 while nothing is chosen.
inline constexpr int NoChoice = -1;

struct Question {
    std::string_view caption;
    std::array<std::string_view, OptionCount> options;
};

using QuestionSet = std::array<Question, QuestionCount>;
// For each question, the 0-based index of its correct option.
using AnswerKey = std::array<int, QuestionCount>;

const QuestionSet &questionSet();
const AnswerKey &answerKey();

} // namespace quiz
