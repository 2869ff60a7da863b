/*
 * Holds the quiz window's layout as constant tables, with the fonts that several rows share named
 * once at the top. The five questions are laid out on a fixed step: tops run from 80 to 560 by 120
 * and each is 105 high, which leaves 15 between two, so a taller question means moving every row
 * below it. The row count is part of the array's type, here and in the header: a row taken out
 * without lowering it leaves an empty row at the end, and a row too many does not compile.
 */
#include "Unit1Design.h"

namespace {
// Every field at its default; rows without a font of their own name this one.
constexpr FontDesign ParentFont{};
constexpr FontDesign ArialButton{"Arial", 19, false, Charset::Default};
// Differs from ArialButton in the charset alone; Button1 uses this one, Button2 the other.
constexpr FontDesign ArialButtonCyr{"Arial", 19, false, Charset::Cyrillic};
constexpr FontDesign ArialTitle{"Arial", 29, true, Charset::Default};
constexpr FontDesign ArialSubtitle{"Arial", 24, true, Charset::Cyrillic};
using K = ControlKind;
using C = DesignColour;
} // namespace

// A const at namespace scope is local to its file unless declared extern first, so the include
// above is what lets other files link to it. Values go by position and must keep the order of
// WindowDesign's members.
const WindowDesign Form1Window{
    "Form1", "Тест", 274, 127, 723, 756, C::BtnFace, FontDesign{"MS Sans Serif", 11, false, Charset::Default}, 96, 13,
};

// clang-format off
const std::array<ControlDesign, 12> Form1Controls{{
//   name           kind            text                                q  left  top  width height font           text colour    background  tab
    {"Image1",      K::Picture,     ":/assets/background.jpg",          0,   0,   0,  713, 721, ParentFont,     C::Default,    C::Default, -1},
    {"Label1",      K::StaticText,  "ИНТЕРФЕСЫ",                        0, 264,  16,  190,  34, ArialTitle,     C::WindowText, C::White,   -1},
    {"Label2",      K::StaticText,  "Тест по дициплине \"Информатика\"",0, 144,  48,  424,  29, ArialSubtitle,  C::None,       C::Window,  -1},
    {"Label3",      K::StaticText,  "Разработчик Тарлин Н.",            0,   8,   8,  119,  13, ParentFont,     C::WindowText, C::Window,  -1},
    {"Button2",     K::PushButton,  "Закрыть",                          0, 600,   8,  107,  41, ArialButton,    C::Default,    C::Default,  0},
    {"RadioGroup1", K::RadioGroup,  nullptr,                            1, 152,  80,  417, 105, ParentFont,     C::Default,    C::BtnFace,  1},
    {"RadioGroup2", K::RadioGroup,  nullptr,                            2, 152, 200,  417, 105, ParentFont,     C::Default,    C::BtnFace,  2},
    {"RadioGroup3", K::RadioGroup,  nullptr,                            3, 152, 320,  417, 105, ParentFont,     C::Default,    C::BtnFace,  3},
    {"RadioGroup4", K::RadioGroup,  nullptr,                            4, 152, 440,  417, 105, ParentFont,     C::Default,    C::BtnFace,  4},
    {"RadioGroup5", K::RadioGroup,  nullptr,                            5, 152, 560,  417, 105, ParentFont,     C::Default,    C::BtnFace,  5},
    {"Button1",     K::PushButton,  "Проверить",                        0, 304, 672,  105,  41, ArialButtonCyr, C::Default,    C::Default,  6},
    {"memo1",       K::Memo,        nullptr,                            0, 416, 672,  289,  41, ParentFont,     C::WindowText, C::Window,   7},
}};
// clang-format on
