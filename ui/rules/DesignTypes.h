#pragma once

// The vocabulary of a window's design as data: the kinds of control, the colours and fonts
// named as the designer named them, a control's row and the window's own. The rules that
// turn it into looks and places read these; the quiz window's table itself is Unit1Design.

enum class ControlKind { Picture, StaticText, PushButton, RadioGroup, Memo };

// Colours are named as the desktop's system colours; Qt palette roles stand behind them.
enum class DesignColour {
    Default,    // whatever the control's own style draws with
    BtnFace,    // background of dialogs and buttons
    Window,     // background of text fields
    WindowText, // ordinary text
    White,      // pure white, not a system colour
    None,       // "no colour"; Qt has no such value (see designColour())
};

enum class Charset { Default, Cyrillic };

struct FontDesign {
    const char *face = nullptr; // nullptr: the window's default font
    int pixelHeight = 0;        // character height in pixels, internal leading excluded
    bool bold = false;
    Charset charset = Charset::Default;
};

struct ControlDesign {
    const char *name;
    ControlKind kind;
    const char *text; // nullptr where the control has none; a picture names its resource
    int question;     // 1..5 for a question group, 0 otherwise
    int left, top, width, height;
    FontDesign font;
    DesignColour textColour;
    DesignColour background;
    int tabOrder; // -1: takes no keyboard focus
};

struct WindowDesign {
    const char *name;
    const char *title;
    int left, top;     // screen position of the frame
    int width, height; // outer size, frame and title bar included
    DesignColour background;
    FontDesign font; // default font of the controls
    int designDpi;
    int designTextHeight; // text height of the default font at designDpi
};
