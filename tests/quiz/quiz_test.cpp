/*
 * Checks the quiz's data and its scoring against values written out here by hand rather than
 * derived from the code under test. The texts and the key are compared first as plain data.
 * Parameterised cases then send selections through checkAnswers with its default key, so changing
 * the key breaks scoring cases as well as the key's own test. The result sentence is compared in
 * full for the scores 0 to 5.
 */
#include "answer_checking.h"
#include "question_set.h"

#include <gtest/gtest.h>

using namespace quiz;

TEST(QuestionSet, HoldsTheQuizCharacterForCharacter)
{
    const QuestionSet &q = questionSet();
    // Each row holds the caption at index 0 and the options at 1 to 4, hence the i + 1 when
    // comparing with options[i].
    const std::array<std::array<std::string_view, 5>, QuestionCount> expected{{
        {"Чем отличаются шины в настоящее время?", "1 Скоростью", "2 Производительностью", "3 Цветом", "4 Разъемами"},
        {"Назначение шины НyреrТrаnsport", "1 Обмен информации между всей системой",
         "2 Обмен информации между Мат.Платой и HDD", "3 Обмен информации между HDD и микропроцессором",
         "4 Обмен инфмации между ОЗУ и микропроцессором"},
        {"Назначение шины PCI", "1 Шина для ОЗУ", "2 Шина для HDD", "3 Шина для CD/DVD Rom",
         "3 Шина для микропроцессора"},
        {"Назначение шины USB", "1 Подключение HDD", "2 Подключение CD/DVD", "3 Подключение микропроцессора",
         "4 Подключение съемных запоминающих устройтсв"},
        {"Шина Bluetooth", "1 Подключение удаленных устройств", "2 Сканирование системы компьютера",
         "3 Шина видеоадаптера", "4 Обмен информации между микропроцессором и HDD"},
    }};
    for (int n = 0; n < QuestionCount; ++n) {
        // Adds the 1-based question number to a failure in this pass; the comparisons below would
        // not show n.
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(q[n].caption, expected[n][0]);
        for (int i = 0; i < OptionCount; ++i)
            EXPECT_EQ(q[n].options[i], expected[n][i + 1]);
    }
}

TEST(QuestionSet, SecondCaptionMixesCyrillicAndLatinLetters)
{
    // "Н" U+041D, "y" Latin, "р" U+0440, "е" U+0435, "r" Latin, "Т" U+0422, "r" Latin,
    // "а" U+0430, "nsport" Latin, spelled out byte by byte.
    const std::string_view word = "\xD0\x9D"
                                  "y"
                                  "\xD1\x80"
                                  "\xD0\xB5"
                                  "r"
                                  "\xD0\xA2"
                                  "r"
                                  "\xD0\xB0"
                                  "nsport";
    // Equality here is byte by byte, so a Cyrillic letter swapped for its Latin lookalike fails
    // although both look the same on screen.
    EXPECT_EQ(questionSet()[1].caption, std::string("Назначение шины ") + std::string(word));
}

// The parentheses around the braced key keep its commas from splitting the macro's arguments.
TEST(AnswerKey, IsTheTopOptionExceptTheBottomOneForQuestionFour) { EXPECT_EQ(answerKey(), (AnswerKey{0, 0, 0, 3, 0})); }

struct ScoreCase {
    const char *what;
    Selection selection;
    int score;
    std::array<bool, QuestionCount> correct;
};

class Scores : public testing::TestWithParam<ScoreCase>
{
};

TEST_P(Scores, CountsAnswersMatchingTheKey)
{
    const QuizResult result = checkAnswers(GetParam().selection);
    EXPECT_EQ(result.score(), GetParam().score);
    for (int n = 0; n < QuestionCount; ++n)
        EXPECT_EQ(result.correct[n], GetParam().correct[n]) << "question " << n + 1;
}

// The top option everywhere scores 4, not 5: the key holds 3 for question 4, so the 0 there does
// not match.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Scores,
    testing::Values(ScoreCase{"nothing chosen", {-1, -1, -1, -1, -1}, 0, {false, false, false, false, false}},
                    ScoreCase{"all right", {0, 0, 0, 3, 0}, 5, {true, true, true, true, true}},
                    ScoreCase{"only question 4, right", {-1, -1, -1, 3, -1}, 1, {false, false, false, true, false}},
                    ScoreCase{
                        "only question 4, top option", {-1, -1, -1, 0, -1}, 0, {false, false, false, false, false}},
                    ScoreCase{"top option everywhere", {0, 0, 0, 0, 0}, 4, {true, true, true, false, true}},
                    ScoreCase{"only question 1", {0, -1, -1, -1, -1}, 1, {true, false, false, false, false}},
                    ScoreCase{"questions 1, 2 and 4", {0, 0, -1, 3, -1}, 3, {true, true, false, true, false}},
                    ScoreCase{"all wrong", {1, 2, 3, 2, 1}, 0, {false, false, false, false, false}}),
    [](const testing::TestParamInfo<ScoreCase> &info) {
        // GoogleTest needs unique names without spaces or punctuation: "only question 4, right"
        // becomes only_question_4__right, the comma and the space each giving an underscore.
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ResultLine, ReadsAsTheQuizWordsIt)
{
    const char *expected[] = {"Ответил верно на 0 из 5-и вопросов", "Ответил верно на 1 из 5-и вопросов",
                              "Ответил верно на 2 из 5-и вопросов", "Ответил верно на 3 из 5-и вопросов",
                              "Ответил верно на 4 из 5-и вопросов", "Ответил верно на 5 из 5-и вопросов"};
    for (int score = 0; score <= 5; ++score)
        EXPECT_EQ(resultLine(score), expected[score]);
}
