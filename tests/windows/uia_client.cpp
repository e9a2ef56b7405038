// SPDX-License-Identifier: GPL-3.0-or-later
// A UI Automation client, as a Windows screen reader is one, for the test of what such a reader
// gets from the program (uia_test.py starts it beside the program and reads what it writes).
// It takes the program's window by its title, tells of every focus change and every selection
// of an element (SelectionItem's ElementSelected) at once, and lists the window's elements when
// asked.
//
// usage: uia_client.exe WINDOW_TITLE
// stdin, one command a line: "dump" (every element of the window, then "end"), "quit".
// stdout, UTF-8, one line each, fields separated by tabs (a tab, line break or backslash in a
// text is written \t, \n, \\):
//   ready    HRESULT      (of asking for selection events: 0x00000000 when they come)
//   focus    FIELDS       (a focus change; the element that has the focus now)
//   selected FIELDS       (an element raised its selection)
//   element  FIELDS       (one element of a dump; the window itself first)
//   end
//   error    WHAT HRESULT
// FIELDS: control type id, enabled (1/0), has the keyboard focus (1/0), toggle state (0 off,
// 1 on, 2 indeterminate, "-" when it cannot be read, "" for an element with no toggle state),
// name, full description, automation id.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CRITICAL_SECTION outputLock;

std::string utf8(const wchar_t* text)
{
    std::string out;
    if (!text || !*text)
        return out;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.resize(size_t(size - 1));
    for (char c : converted) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

void writeLine(const std::string& line)
{
    EnterCriticalSection(&outputLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    LeaveCriticalSection(&outputLock);
}

void writeError(const char* what, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
    writeLine(std::string("error\t") + what + '\t' + code);
}

// One property as the client reads it. Wine implements GetCurrentPropertyValueEx; its
// GetCurrentPropertyValue is a stub.
std::string property(IUIAutomationElement* element, PROPERTYID id)
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = element->GetCurrentPropertyValueEx(id, TRUE, &value);
    std::string text;
    if (FAILED(hr))
        text = "-";
    else if (value.vt == VT_BSTR)
        text = utf8(value.bstrVal);
    else if (value.vt == VT_I4)
        text = std::to_string(value.lVal);
    else if (value.vt == VT_BOOL)
        text = value.boolVal ? "1" : "0";
    else if (value.vt == VT_UNKNOWN)
        text = ""; // UIA's "not supported" value
    else
        text = "?vt" + std::to_string(value.vt);
    VariantClear(&value);
    return text;
}

std::string fields(IUIAutomationElement* element)
{
    const std::string type = property(element, UIA_ControlTypePropertyId);
    const std::string toggle = type == std::to_string(UIA_CheckBoxControlTypeId)
                                   ? property(element, UIA_ToggleToggleStatePropertyId)
                                   : std::string();
    return type + '\t' + property(element, UIA_IsEnabledPropertyId) + '\t' +
           property(element, UIA_HasKeyboardFocusPropertyId) + '\t' + toggle + '\t' +
           property(element, UIA_NamePropertyId) + '\t' +
           property(element, UIA_FullDescriptionPropertyId) + '\t' +
           property(element, UIA_AutomationIdPropertyId);
}

// A COM object of one event handler interface, counted by references.
template <typename Interface, const IID& interfaceId> class Handler : public Interface {
public:
    virtual ~Handler() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_count); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = InterlockedDecrement(&m_count);
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == interfaceId) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    LONG m_count = 1;
};

// Tells of each selection of an element as it comes (on a thread of COM's).
class SelectionWatch : public Handler<IUIAutomationEventHandler, IID_IUIAutomationEventHandler> {
public:
    HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement* sender, EVENTID) override
    {
        writeLine("selected\t" + fields(sender));
        return S_OK;
    }
};

// Tells of each focus change as it comes (on a thread of COM's).
class FocusWatch : public Handler<IUIAutomationFocusChangedEventHandler,
                                  IID_IUIAutomationFocusChangedEventHandler> {
public:
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override
    {
        writeLine("focus\t" + fields(sender));
        return S_OK;
    }
};

void dump(IUIAutomation* automation, IUIAutomationElement* window)
{
    writeLine("element\t" + fields(window));
    IUIAutomationCondition* all = nullptr;
    IUIAutomationElementArray* found = nullptr;
    HRESULT hr = automation->CreateTrueCondition(&all);
    if (SUCCEEDED(hr))
        hr = window->FindAll(TreeScope_Descendants, all, &found);
    if (FAILED(hr)) {
        writeError("FindAll", hr);
    } else {
        int count = 0;
        found->get_Length(&count);
        for (int i = 0; i < count; ++i) {
            IUIAutomationElement* element = nullptr;
            if (SUCCEEDED(found->GetElement(i, &element)) && element) {
                writeLine("element\t" + fields(element));
                element->Release();
            }
        }
        found->Release();
    }
    if (all)
        all->Release();
    writeLine("end");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: uia_client.exe WINDOW_TITLE\n", stderr);
        return 2;
    }
    InitializeCriticalSection(&outputLock);
    _setmode(_fileno(stdout), _O_BINARY); // lines end in \n alone
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        writeError("CoInitializeEx", hr);
        return 1;
    }
    const HWND hwnd = FindWindowW(nullptr, argv[1]);
    if (!hwnd) {
        writeError("FindWindow", HRESULT_FROM_WIN32(GetLastError()));
        return 1;
    }
    IUIAutomation* automation = nullptr;
    hr = CoCreateInstance(CLSID_CUIAutomation8, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                          reinterpret_cast<void**>(&automation));
    if (FAILED(hr)) {
        writeError("CoCreateInstance(CUIAutomation8)", hr);
        return 1;
    }
    IUIAutomationElement* window = nullptr;
    hr = automation->ElementFromHandle(hwnd, &window);
    if (FAILED(hr) || !window) {
        writeError("ElementFromHandle", hr);
        return 1;
    }
    auto* watch = new FocusWatch;
    hr = automation->AddFocusChangedEventHandler(nullptr, watch);
    if (FAILED(hr)) {
        writeError("AddFocusChangedEventHandler", hr);
        return 1;
    }
    auto* selection = new SelectionWatch;
    hr = automation->AddAutomationEventHandler(UIA_SelectionItem_ElementSelectedEventId, window,
                                               TreeScope_Subtree, nullptr, selection);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
    writeLine(std::string("ready\t") + code);

    char command[64];
    while (std::fgets(command, sizeof command, stdin)) {
        if (std::strncmp(command, "dump", 4) == 0)
            dump(automation, window);
        else if (std::strncmp(command, "quit", 4) == 0)
            break;
    }
    automation->RemoveAllEventHandlers();
    watch->Release();
    selection->Release();
    window->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
