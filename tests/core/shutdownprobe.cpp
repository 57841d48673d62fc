// A small program with the panel's ways out installed, ended as its argument
// says, so that the tests can see how a real process ends: every line it
// writes goes to standard output.
#include "main.h"
#include "panelshutdown.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
void say(const char* text)
{
    (void)!::write(STDOUT_FILENO, text, strlen(text));
}
} // namespace

int main(int argc, char** argv)
{
    PanelShutdown::catchSignals();
    if (argc < 2)
        return 2;
    const QByteArray mode = argv[1];
    if (mode == "SIGTERM at start") {
        // Before the application object, as when the panel is stopped while
        // it starts.
        say("running\n");
        ::raise(SIGTERM);
    }
    QCoreApplication app(argc, argv);
    PanelShutdown::setStopSteps([] { say("threads stopped\n"); });
    PanelShutdown::install();
    QTimer::singleShot(0, [mode] {
        if (mode == "SIGTERM at start")
            return;
        say("running\n");
        if (mode == "Exit") {
            Exit(3);
        } else if (mode == "exit") {
            ::exit(4);
        } else if (mode == "SIGINT") {
            ::raise(SIGINT);
        } else if (mode == "SIGTERM") {
            ::raise(SIGTERM);
        } else if (mode == "hung") {
            // The event loop never turns again.
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            for (;;)
                ::pause();
        } else if (mode == "quit") {
            QCoreApplication::exit(5);
        }
        // "wait": runs until a signal ends it.
    });
    PanelShutdown::end(QCoreApplication::exec());
}
