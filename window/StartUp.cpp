// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/StartUp.h"

#include "window/BuildInfo.h"
#include "window/KalvetraApplication.h"
#include "window/KalvetraWindow.h"
#include "window/ParentConsole.h"
#include "window/ScreenFit.h"

#ifdef __linux__
#include "window/DesktopSession.h"
#include "window/FormFace.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kalvetra {

namespace {

// The help text; the %s are the version and where more is said, for each language.
constexpr const char* kHelpText =
    "Kalvetra %s – упражнение по история и информатика: девет дейци на\n"
    "българското националноосвободително движение и видовете им дейност.\n"
    "Употреба: kalvetra [--help | --version]\n"
    "  --help     показва този текст\n"
    "  --version  показва версията\n"
    "Програмата се нуждае от графична среда. Подробности: %s\n"
    "\n"
    "Kalvetra %s – an exercise for History and Informatics: nine figures of the\n"
    "Bulgarian national-liberation movement and their kinds of activity.\n"
    "Usage: kalvetra [--help | --version]\n"
    "  --help     shows this text\n"
    "  --version  shows the version\n"
    "The program needs a graphical session. More: %s\n";

// Qt starts its graphical platform while the application object is built and, when it cannot
// (no display to open, no Wayland compositor, a platform that does not exist), reports it in
// several messages and aborts. While the application is built, this filter holds Qt's
// messages back; if the platform could not be started it prints one line of its own and ends
// the program with status 1; otherwise the messages are passed on unchanged, except Qt's
// warning that XDG_RUNTIME_DIR is not set, about which the user can do nothing (Qt then
// makes a private run-time folder of its own).
class StartUpMessages {
public:
    StartUpMessages() { s_previous = qInstallMessageHandler(&StartUpMessages::hold); }
    ~StartUpMessages()
    {
        qInstallMessageHandler(s_previous);
        for (const Held& message : s_held)
            message.passOn();
    }
    StartUpMessages(const StartUpMessages&) = delete;
    StartUpMessages& operator=(const StartUpMessages&) = delete;

private:
    // A held message; the context's strings are Qt's literals and category names, which
    // live as long as the program.
    struct Held {
        QtMsgType type;
        const char* file;
        int line;
        const char* function;
        const char* category;
        QString text;

        void passOn() const
        {
            const QMessageLogContext context(file, line, function, category);
            s_previous(type, context, text);
        }
    };

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category != nullptr && std::strcmp(context.category, "qt.qpa.xcb") == 0 &&
            text.startsWith(QLatin1String("could not connect to display")))
            s_displayFailed = true;
        if (type == QtFatalMsg) {
            const std::string line = s_displayFailed ? noDisplayLine() : noPlatformLine();
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            return;
        s_held.push_back(
            {type, context.file, context.line, context.function, context.category, text});
    }

    static std::string noDisplayLine()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            return "kalvetra: няма графичен дисплей (променливата DISPLAY не е зададена) – "
                   "стартирайте програмата в графична среда. / no graphical display (DISPLAY is "
                   "not set) – start the program in a graphical session.\n";
        return std::string("kalvetra: дисплеят „") + display +
               "“ не може да се отвори – стартирайте програмата в графична среда или задайте в "
               "променливата DISPLAY работещ дисплей. / cannot open display \"" +
               display +
               "\" – start the program in a graphical session or set DISPLAY to a running "
               "display.\n";
    }

    static std::string noPlatformLine()
    {
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        const std::string platform = chosen != nullptr && *chosen != '\0' ? chosen : "xcb";
        return "kalvetra: графичната платформа „" + platform +
               "“ не може да се стартира – стартирайте програмата в графична среда или "
               "премахнете променливата QT_QPA_PLATFORM. / the graphical platform \"" +
               platform +
               "\" cannot be started – start the program in a graphical session or unset "
               "QT_QPA_PLATFORM.\n";
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<Held> s_held;
    static inline bool s_displayFailed = false;
};

// Where the manual is, in the Bulgarian and the English half of the help text.
struct More {
    std::string bulgarian;
    std::string english;
};

More morePointer()
{
#ifdef _WIN32
    const std::string guide = installedGuide();
    return {guide, guide};
#else
    return {"man -L bg kalvetra", "man kalvetra"};
#endif
}

std::string helpText(const std::string& version)
{
    const More more = morePointer();
    const char* arguments[] = {version.c_str(), more.bulgarian.c_str(), version.c_str(),
                               more.english.c_str()};
    const int length = std::snprintf(nullptr, 0, kHelpText, arguments[0], arguments[1],
                                     arguments[2], arguments[3]);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), kHelpText, arguments[0], arguments[1], arguments[2],
                  arguments[3]);
    text.pop_back();
    return text;
}

// The status after writing an answer to standard output: 0, or 1 with one line saying why
// where it could not be written (a full disk, a closed output).
int answered(bool written)
{
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr,
                 "kalvetra: текстът не може да се изведе на стандартния изход. / cannot write "
                 "to standard output: %s.\n",
                 std::strerror(errno));
    return 1;
}

} // namespace

int startKalvetra(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            useParentConsole();
            return answered(writeStandardOutput(helpText(std::string(kVersion))));
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            useParentConsole();
            return answered(writeStandardOutput("kalvetra " + std::string(kVersion) + "\n"));
        }
    }
#ifdef __linux__
    // Held until the application object has its own connection to the display.
    HeldDisplay display = prepareDesktopSession();
    keepOnlyFormFace();
#endif
    // Qt sees the program's name only; it keeps both for the application's whole life.
    static int s_qtArgc = 1;
    static char* s_qtArgv[] = {argv[0], nullptr};
    std::optional<KalvetraApplication> application;
    {
        StartUpMessages messages;
        application.emplace(s_qtArgc, s_qtArgv);
    }
#ifdef __linux__
    display.reset();
#endif
    const std::unique_ptr<QWidget> window = fittedToScreen(std::make_unique<KalvetraWindow>());
    window->show();
    return application->exec();
}

} // namespace kalvetra
