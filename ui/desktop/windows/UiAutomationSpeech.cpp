#include "desktop/ScreenReaderPlatform.h"
#include "desktop/windows/UiAutomationSpeech.h"

#include <QWidget>

#include <windows.h>
#include <oleauto.h>

// A question is a UI Automation group (Qt's Grouping), which Narrator and NVDA announce with
// its name, the caption, as the focus enters it; Qt makes a form a custom control, which they
// pass by.
QAccessible::Role questionRole() { return QAccessible::Grouping; }

namespace {

NotificationSink &testSink()
{
    static NotificationSink sink;
    return sink;
}

// UI Automation's functions, from its own library as Windows has them: the notification came
// with Windows 10 1709; an older Windows (or Wine) without it gets none, as from Qt.
struct UiAutomation {
    using ClientsAreListening = BOOL(WINAPI *)();
    using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IUnknown **);
    // (provider, NotificationKind, NotificationProcessing, displayString, activityId)
    using RaiseNotificationEvent = HRESULT(WINAPI *)(IUnknown *, int, int, BSTR, BSTR);

    ClientsAreListening clientsAreListening = nullptr;
    HostProviderFromHwnd hostProviderFromHwnd = nullptr;
    RaiseNotificationEvent raiseNotificationEvent = nullptr;

    static const UiAutomation &get()
    {
        static const UiAutomation found = [] {
            UiAutomation uia;
            if (HMODULE core = LoadLibraryW(L"uiautomationcore.dll")) {
                const auto find = [core](const char *name) {
                    return reinterpret_cast<void *>(GetProcAddress(core, name));
                };
                uia.clientsAreListening = reinterpret_cast<ClientsAreListening>(find("UiaClientsAreListening"));
                uia.hostProviderFromHwnd = reinterpret_cast<HostProviderFromHwnd>(find("UiaHostProviderFromHwnd"));
                uia.raiseNotificationEvent = reinterpret_cast<RaiseNotificationEvent>(find("UiaRaiseNotificationEvent"));
            }
            return uia;
        }();
        return found;
    }
};

constexpr int NotificationKindActionCompleted = 2; // the check is done; its result follows
constexpr int NotificationProcessingAll = 2;       // every line spoken, in turn, none dropped

} // namespace

void setNotificationSinkForTesting(NotificationSink sink) { testSink() = std::move(sink); }

// Qt's UI Automation bridge passes none of the notification object's events on: the new line
// is raised as a notification of the window's element, which screen readers speak without
// moving the focus.
void announceOnPlatform(QWidget *window, const QString &line)
{
    const quintptr handle = window->internalWinId();
    if (testSink()) {
        testSink()(handle, line);
        return;
    }
    const UiAutomation &uia = UiAutomation::get();
    if (!handle || !uia.raiseNotificationEvent || !uia.hostProviderFromHwnd ||
        (uia.clientsAreListening && !uia.clientsAreListening()))
        return;
    IUnknown *provider = nullptr;
    if (FAILED(uia.hostProviderFromHwnd(reinterpret_cast<HWND>(handle), &provider)) || !provider)
        return;
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(line.utf16()), UINT(line.size()));
    BSTR activity = SysAllocString(L"InterfacesQuiz.Result");
    uia.raiseNotificationEvent(provider, NotificationKindActionCompleted, NotificationProcessingAll, text, activity);
    SysFreeString(activity);
    SysFreeString(text);
    provider->Release();
}
