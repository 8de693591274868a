#include <windows.h>

#include "app/session.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    // The system's own command line is parsed (it keeps the quoting of the source path).
    return app::RunSession(instance, nullptr, showCommand);
}
