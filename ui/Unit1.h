#pragma once

#include <QFont>
#include <QScrollArea>

class Announcer;
class KeyboardRules;
class PictureControl;
class QPushButton;
class RadioGroup;
class ResultBox;
class StaticText;

// The quiz window. Its controls are built from the design table; the content scrolls when
// the window is smaller than the controls' extent, and nothing follows the window's size.
class TForm1 : public QScrollArea
{
    Q_OBJECT
public:
    // dpi: the screen density the layout is built for; 0 takes the screen's own.
    explicit TForm1(int dpi = 0, QWidget *parent = nullptr);

    PictureControl *Image1 = nullptr;
    StaticText *Label1 = nullptr;
    StaticText *Label2 = nullptr;
    StaticText *Label3 = nullptr;
    QPushButton *Button2 = nullptr;
    RadioGroup *RadioGroup1 = nullptr;
    RadioGroup *RadioGroup2 = nullptr;
    RadioGroup *RadioGroup3 = nullptr;
    RadioGroup *RadioGroup4 = nullptr;
    RadioGroup *RadioGroup5 = nullptr;
    QPushButton *Button1 = nullptr;
    ResultBox *memo1 = nullptr;

    // The default font of the window's controls at a screen density (0: the screen's own).
    static QFont defaultFont(int dpi = 0);
    // What the application takes from its one window, set where the application is set up,
    // before the window is built: the window's font as the application's (what Qt builds in
    // the application's font, the text box's first document and its menu, takes it too, and
    // no other font is loaded), the style that shows focus and radio circles clearly, and
    // Qt's Russian texts from the first context menu on.
    static void setUpApplication(int dpi = 0);

    void Button1Click();
    void Button2Click();

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static int screenDpi(int dpi);
    void buildControls(int dpi);

    KeyboardRules *m_keyboard = nullptr;
    Announcer *m_announcer = nullptr;
};
