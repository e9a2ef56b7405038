// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UiaNotification.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

namespace kalvetra {

namespace {

// The values of NotificationKind and NotificationProcessing (uiautomationcore.h, Windows 10
// 1709), which the MinGW-w64 headers of Debian 12 lack.
constexpr int kNotificationKindOther = 4;
constexpr int kProcessingImportantMostRecent = 1;
constexpr int kProcessingAll = 2;

// The functions of UI Automation's core that raise a notification, looked up at run time as Qt's
// bridge looks up its own: Windows has UiaRaiseNotificationEvent from 10 1709 on, and MinGW-w64
// has no import library for the core.
struct UiaCore {
    BOOL(WINAPI* clientsAreListening)() = nullptr;
    HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raiseNotificationEvent)
    (IRawElementProviderSimple*, int kind, int processing, BSTR words, BSTR activity) = nullptr;

    bool complete() const
    {
        return clientsAreListening && hostProviderFromHwnd && raiseNotificationEvent;
    }
};

template <typename Function> void resolve(HMODULE module, const char* name, Function& function)
{
    // Through a function type of no arguments, which converts to any other without a warning.
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const UiaCore& uiaCore()
{
    static const UiaCore s_core = [] {
        UiaCore core;
        if (HMODULE module = LoadLibraryW(L"uiautomationcore.dll")) {
            resolve(module, "UiaClientsAreListening", core.clientsAreListening);
            resolve(module, "UiaHostProviderFromHwnd", core.hostProviderFromHwnd);
            resolve(module, "UiaRaiseNotificationEvent", core.raiseNotificationEvent);
        }
        return core;
    }();
    return s_core;
}

} // namespace

void raiseUiaNotification(QWidget* window, const QString& words, bool important)
{
    const UiaCore& core = uiaCore();
    if (!core.complete() || QGuiApplication::platformName() != QLatin1String("windows") ||
        !core.clientsAreListening())
        return;
    // The window's element as UI Automation knows it, from its native window: the element Qt's
    // bridge gives for the window too, so that a screen reader hears the words from the
    // program it is in.
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(core.hostProviderFromHwnd(reinterpret_cast<HWND>(window->winId()), &provider)) ||
        !provider)
        return;
    BSTR text =
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(words.utf16()), UINT(words.size()));
    BSTR activity = SysAllocString(L"");
    core.raiseNotificationEvent(provider, kNotificationKindOther,
                                important ? kProcessingImportantMostRecent : kProcessingAll, text,
                                activity);
    SysFreeString(activity);
    SysFreeString(text);
    provider->Release();
}

} // namespace kalvetra
