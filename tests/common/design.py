"""The quiz window's design as the Python tests need it, written once: the client's size, each
control's rectangle in the client, where a question's options stand, the questions' texts and
the answer key (the program's own are ui/Unit1Design.cpp, ui/rules/RadioPlacement and quiz/)."""

TITLE = "Тест"
# The window's frame on the screen: left, top, width, height, frame and title bar included.
FRAME = (274, 127, 723, 756)
CLIENT = (713, 721)

# name: (left, top, width, height) in the client, at 96 dpi
CONTROLS = {
    "Label1": (264, 16, 190, 34),
    "Label2": (144, 48, 424, 29),
    "Label3": (8, 8, 119, 13),
    "Button2": (600, 8, 107, 41),
    "RadioGroup1": (152, 80, 417, 105),
    "RadioGroup2": (152, 200, 417, 105),
    "RadioGroup3": (152, 320, 417, 105),
    "RadioGroup4": (152, 440, 417, 105),
    "RadioGroup5": (152, 560, 417, 105),
    "Button1": (304, 672, 105, 41),
    "memo1": (416, 672, 289, 41),
}

# A question's options inside its group: left 8, tops 15, 36, 57, 78, each 407 by 21.
OPTION_LEFT, OPTION_TOPS, OPTION_SIZE = 8, (15, 36, 57, 78), (407, 21)

QUESTIONS = [
    ("Чем отличаются шины в настоящее время?",
     ["1 Скоростью", "2 Производительностью", "3 Цветом", "4 Разъемами"]),
    ("Назначение шины НyреrТrаnsport",
     ["1 Обмен информации между всей системой", "2 Обмен информации между Мат.Платой и HDD",
      "3 Обмен информации между HDD и микропроцессором", "4 Обмен инфмации между ОЗУ и микропроцессором"]),
    ("Назначение шины PCI", ["1 Шина для ОЗУ", "2 Шина для HDD", "3 Шина для CD/DVD Rom", "3 Шина для микропроцессора"]),
    ("Назначение шины USB",
     ["1 Подключение HDD", "2 Подключение CD/DVD", "3 Подключение микропроцессора",
      "4 Подключение съемных запоминающих устройтсв"]),
    ("Шина Bluetooth",
     ["1 Подключение удаленных устройств", "2 Сканирование системы компьютера", "3 Шина видеоадаптера",
      "4 Обмен информации между микропроцессором и HDD"]),
]
KEY = (0, 0, 0, 3, 0)
TEXTS = ["ИНТЕРФЕСЫ", 'Тест по дициплине "Информатика"', "Разработчик Тарлин Н."]


def result_line(score):
    return f"Ответил верно на {score} из 5-и вопросов"


def option(question, index):
    """The rectangle of a question's option (both counted from 0) in the client."""
    left, top = CONTROLS[f"RadioGroup{question + 1}"][:2]
    return (left + OPTION_LEFT, top + OPTION_TOPS[index], *OPTION_SIZE)


def on_text(rect):
    """A point on a control's text or an option's circle: inside, near its left edge."""
    left, top, width, height = rect
    return left + min(12, width // 2), top + height // 2


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


# Where a click presses a button: its middle, in the client.
CLOSE_BUTTON = centre(CONTROLS["Button2"])  # «Закрыть»
CHECK_BUTTON = centre(CONTROLS["Button1"])  # «Проверить»
