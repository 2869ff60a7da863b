// A UI Automation client, as a Windows screen reader is one, for the tests under Wine: what
// Narrator and NVDA would be given of the quiz's window, written out a line a fact.
//   uia_client.exe TITLE SECONDS
// finds the shown top-level window TITLE and writes, tab-separated:
//   element TYPE NAME LEFT TOP RIGHT BOTTOM FOCUSABLE FOCUSED
//                                                       each element below it, in tree order,
//                                                       its last two 1, 0 or -1 (not given)
//   focus NAME                                          the element with the keyboard focus
//   listening
// then, for SECONDS, a line for each event a screen reader listens to:
//   focus-changed NAME                                  the focus moved there
//   text-changed NAME                                   its text changed (Text_TextChanged)
// Its status is 0; 1 where no such window is shown; 2 where UI Automation does not answer.
// Built with Debian 13's MinGW-w64 (Debian 12's headers have no client interfaces).
#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(BSTR text)
{
    if (!text)
        return {};
    const int length = int(SysStringLen(text));
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string nameOf(IUIAutomationElement *element)
{
    BSTR name = nullptr;
    if (!element || FAILED(element->get_CurrentName(&name)))
        return {};
    std::string out = utf8(name);
    SysFreeString(name);
    return out;
}

// A boolean property as the provider gives it (GetCurrentPropertyValue): 1, 0, or -1 where it
// gives none.
int flag(IUIAutomationElement *element, PROPERTYID property)
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED(element->GetCurrentPropertyValue(property, &value)) || value.vt != VT_BOOL)
        return -1;
    return value.boolVal ? 1 : 0;
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The event handlers, one object kept for the program's life.
class Handler : public IUIAutomationFocusChangedEventHandler, public IUIAutomationEventHandler
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **out) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(IUIAutomationFocusChangedEventHandler))
            *out = static_cast<IUIAutomationFocusChangedEventHandler *>(this);
        else if (id == __uuidof(IUIAutomationEventHandler))
            *out = static_cast<IUIAutomationEventHandler *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        say("focus-changed\t" + nameOf(sender));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement *sender, EVENTID event) override
    {
        if (event == UIA_Text_TextChangedEventId)
            say("text-changed\t" + nameOf(sender));
        return S_OK;
    }
};

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3)
        return 3;
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window || !IsWindowVisible(window))
        return 1;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IUIAutomation *uia = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                                reinterpret_cast<void **>(&uia))))
        return 2;
    IUIAutomationElement *root = nullptr;
    IUIAutomationCondition *all = nullptr;
    IUIAutomationElementArray *found = nullptr;
    if (FAILED(uia->ElementFromHandle(window, &root)) || FAILED(uia->CreateTrueCondition(&all)) ||
        FAILED(root->FindAll(TreeScope_Descendants, all, &found)))
        return 2;
    int count = 0;
    found->get_Length(&count);
    for (int i = 0; i < count; ++i) {
        IUIAutomationElement *element = nullptr;
        if (FAILED(found->GetElement(i, &element)) || !element)
            continue;
        CONTROLTYPEID type = 0;
        RECT box{};
        element->get_CurrentControlType(&type);
        element->get_CurrentBoundingRectangle(&box);
        say("element\t" + std::to_string(type) + "\t" + nameOf(element) + "\t" + std::to_string(box.left) + "\t" +
            std::to_string(box.top) + "\t" + std::to_string(box.right) + "\t" + std::to_string(box.bottom) + "\t" +
            std::to_string(flag(element, UIA_IsKeyboardFocusablePropertyId)) + "\t" +
            std::to_string(flag(element, UIA_HasKeyboardFocusPropertyId)));
        element->Release();
    }
    IUIAutomationElement *focused = nullptr;
    if (SUCCEEDED(uia->GetFocusedElement(&focused)) && focused)
        say("focus\t" + nameOf(focused));

    static Handler handler;
    uia->AddFocusChangedEventHandler(nullptr, &handler);
    uia->AddAutomationEventHandler(UIA_Text_TextChangedEventId, root, TreeScope_Subtree, nullptr, &handler);
    say("listening");
    Sleep(DWORD(_wtoi(argv[2])) * 1000);
    uia->RemoveAllEventHandlers();
    return 0;
}
