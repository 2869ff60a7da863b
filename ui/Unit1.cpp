/*
 * Builds the quiz window from the design table and runs it. Each row passes through
 * createControl(), is scaled, placed and coloured on a client widget, and is then bound by name to
 * a public member, so the members are null until buildControls() has bound them. A press on
 * Button1 carries the chosen option indexes through the answer check to one line, which goes to
 * both the result box and the announcer. Tab moves are decided by m_keyboard, with Qt's own focus
 * chain as the fallback.
 */
#include "Unit1.h"

#include "Unit1Design.h"
#include "answer_checking.h"
#include "desktop/Accessibility.h"
#include "desktop/FramePlacement.h"
#include "desktop/Platform.h"
#include "desktop/Translation.h"
#include "rules/DensityScaling.h"
#include "rules/DesignLook.h"
#include "widgets/ClearStyle.h"
#include "widgets/KeyboardRules.h"
#include "widgets/PictureControl.h"
#include "widgets/RadioGroup.h"
#include "widgets/ResultBox.h"
#include "widgets/StaticText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {

QString utf8(const char *text) { return QString::fromUtf8(text); }

// What row.text means depends on the kind: a resource path for a picture, the words shown for
// static text and buttons. A radio group takes its texts from the question set instead.
// buildControls() uses the result without a null test, so a new kind needs its own case here.
QWidget *createControl(const ControlDesign &row, QWidget *parent)
{
    switch (row.kind) {
    case ControlKind::Picture: {
        auto *picture = new PictureControl(parent);
        picture->setJpeg(QResource(utf8(row.text)).uncompressedData());
        return picture;
    }
    case ControlKind::StaticText:
        return new StaticText(utf8(row.text), parent);
    case ControlKind::PushButton:
        return new QPushButton(utf8(row.text), parent);
    case ControlKind::RadioGroup: {
        // Rows number the questions from 1: question 5 is read at index 4.
        const quiz::Question &question = quiz::questionSet().at(row.question - 1);
        QStringList items;
        // A string_view need not end in a zero byte, so the length is passed along.
        for (std::string_view option : question.options)
            items.append(QString::fromUtf8(option.data(), qsizetype(option.size())));
        return new RadioGroup(QString::fromUtf8(question.caption.data(), qsizetype(question.caption.size())), items,
                              parent);
    }
    case ControlKind::Memo:
        return new ResultBox(parent);
    }
    return nullptr;
}

// Resolves the row's colours against the palette given. Pictures and push buttons match no branch
// and keep their own look.
void applyColours(QWidget *control, const ControlDesign &row, const QPalette &palette)
{
    if (auto *text = qobject_cast<StaticText *>(control)) {
        text->setColours(readableTextColour(row.textColour, row.background, palette),
                         designColour(row.background, palette));
    } else if (qobject_cast<RadioGroup *>(control)) {
        QPalette own = control->palette();
        own.setColor(QPalette::Window, designColour(row.background, palette));
        control->setPalette(own);
        // Qt fills a child widget with its Window colour only when this is set.
        control->setAutoFillBackground(true);
    } else if (qobject_cast<ResultBox *>(control)) {
        // A text edit paints its background from Base, not from Window.
        QPalette own = control->palette();
        own.setColor(QPalette::Base, designColour(row.background, palette));
        own.setColor(QPalette::Text, designColour(row.textColour, palette));
        control->setPalette(own);
    }
}

} // namespace

TForm1::TForm1(int dpi, QWidget *parent) : QScrollArea(parent)
{
    FramePlacement frame(this, QRect(Form1Window.left, Form1Window.top, Form1Window.width, Form1Window.height));
    // Runs before the controls exist, because Qt keeps an accessible interface once it has made
    // one. The meta-object passed is TForm1's, by which the factory recognises the window.
    installAccessibility(staticMetaObject);
    setObjectName(utf8(Form1Window.name));
    setWindowTitle(utf8(Form1Window.title));
    setFrameShape(QFrame::NoFrame);
    // A scroll area takes the focus by default and would be a tab stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    buildControls(screenDpi(dpi));

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    // The window's menus: its scroll bars', and the result box's, asked of the box from the
    // keyboard and of its viewport by the mouse.
    for (QObject *withMenu :
         {static_cast<QObject *>(horizontalScrollBar()), static_cast<QObject *>(verticalScrollBar()),
          static_cast<QObject *>(memo1), static_cast<QObject *>(memo1->viewport())})
        installQtRussianOnFirstMenu(withMenu);

    frame.place(widget()->size());
    watchWindow(this);
}

void TForm1::buildControls(int dpi)
{
    // The design colours are resolved against this untouched copy, not against the window's
    // palette changed below.
    const QPalette system = QApplication::palette();
    QPalette own = system;
    own.setColor(QPalette::Window, designColour(Form1Window.background, system));
    setPalette(own);

    const QFont defaultFont = TForm1::defaultFont(dpi);
    setFont(defaultFont);
    const LayoutScale scale =
        layoutScaleAt(dpi, Form1Window.designDpi, textHeight(defaultFont), Form1Window.designTextHeight);

    // Parented at once, so that the controls are built in the window's font and not first
    // measured in the application's.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    QRect extent;
    // Sorted by key, so walking it gives the tab order whatever the creation order. Two rows with
    // the same number would leave only the later one.
    std::map<int, QWidget *> tabOrder;
    for (const ControlDesign &row : Form1Controls) {
        QWidget *control = createControl(row, client);
        control->setObjectName(utf8(row.name));
        // Set before the placing below, since static text sizes itself by its font. Other controls
        // inherit the window's font.
        if (row.font.face)
            control->setFont(designFont(row.font, scale(row.font.pixelHeight)));
        const QRect bounds = scale(QRect(row.left, row.top, row.width, row.height));
        if (qobject_cast<StaticText *>(control))
            control->move(bounds.topLeft()); // it sizes itself to its text
        else
            control->setGeometry(bounds);
        // Takes the real geometry, not bounds, because static text chooses its own size.
        extent |= control->geometry();
        applyColours(control, row, system);
        if (row.tabOrder >= 0)
            tabOrder[row.tabOrder] = control;
    }
    // QRect::right() is left + width - 1: a control at 10, 100 wide, ends at 109 and needs a
    // client 110 wide.
    client->setFixedSize(extent.right() + 1, extent.bottom() + 1);
    setWidget(client);

    // A member without its design row (or a row of another kind) stops the program at once, in
    // every build: a window without one of its controls is no quiz.
    const auto bind = [client](auto *&member, const char *name) {
        // Finds by type as well as name; decltype(member) is a reference to the pointer, which
        // findChild() cannot take.
        member = client->findChild<std::remove_reference_t<decltype(member)>>(utf8(name));
        if (!member)
            qFatal("The design has no control %s of the kind the window takes", name);
    };
    bind(Image1, "Image1");
    bind(Label1, "Label1");
    bind(Label2, "Label2");
    bind(Label3, "Label3");
    bind(Button2, "Button2");
    bind(RadioGroup1, "RadioGroup1");
    bind(RadioGroup2, "RadioGroup2");
    bind(RadioGroup3, "RadioGroup3");
    bind(RadioGroup4, "RadioGroup4");
    bind(RadioGroup5, "RadioGroup5");
    bind(Button1, "Button1");
    bind(memo1, "memo1");

    // Only the result box lacks a visible label; the options tell their place in their group.
    memo1->setAccessibleName(QStringLiteral("Результаты проверки"));
    // The parent must be the window: announce() casts it to QWidget, and WindowAccessible looks
    // only among direct children.
    m_announcer = new Announcer(this);
    for (RadioGroup *group : {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4, RadioGroup5}) {
        const auto &buttons = group->buttons();
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setAccessibleDescription(QStringLiteral("Вариант %1 из %2").arg(i + 1).arg(buttons.size()));
    }

    QList<QWidget *> focusable;
    for (const auto &[order, control] : tabOrder)
        focusable.append(control);
    m_keyboard = new KeyboardRules(focusable, this);
    // The first tab stop holds the focus when the window first becomes active.
    if (QWidget *first = m_keyboard->nextTabStop(nullptr, true))
        first->setFocus();
}

// Zero or less means the primary screen's density. A positive value passes unchanged, so resolving
// twice does no harm.
int TForm1::screenDpi(int dpi)
{
    return dpi > 0 ? dpi : qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

QFont TForm1::defaultFont(int dpi)
{
    return designFont(Form1Window.font,
                      defaultFontPixels(Form1Window.font.pixelHeight, screenDpi(dpi), Form1Window.designDpi));
}

void TForm1::setUpApplication(int dpi)
{
    QApplication::setFont(defaultFont(dpi));
    QApplication::setStyle(new ClearStyle);
}

void TForm1::Button1Click()
{
    // Filled by position, so the groups must stand in question order.
    const quiz::Selection selection{RadioGroup1->itemIndex(), RadioGroup2->itemIndex(), RadioGroup3->itemIndex(),
                                    RadioGroup4->itemIndex(), RadioGroup5->itemIndex()};
    const QString line = QString::fromStdString(quiz::resultLine(quiz::checkAnswers(selection).score()));
    memo1->addLine(line);
    // The focus stays on the button; screen readers are told the line all the same.
    m_announcer->announce(line);
}

// Hiding sends no close event, so the exit in closeEvent() is not reached from here.
void TForm1::Button2Click() { hide(); }

bool TForm1::focusNextPrevChild(bool next)
{
    if (QWidget *target = m_keyboard->nextTabStop(QApplication::focusWidget(), next)) {
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The base class, which would scroll to the new focus, is bypassed on this path.
        ensureWidgetVisible(target);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, also when the request reaches it hidden.
    event->accept();
    QCoreApplication::exit(0);
}
