#pragma once
// Running a demo-suite stand-in as a Windows service: the service control dispatcher, the
// status reports, and the stop control. Also the options file through which the provisioning
// makes a stand-in misbehave ("standins.ini" in the suite folder).
#include <windows.h>

#include <string>
#include <vector>

namespace suite {

struct ServiceProgram {
    const wchar_t* serviceName;
    const wchar_t* component;  // journal name
    int folderDepth;           // of the program below the suite folder
    // Runs the service's work until stopEvent is set; args are the start arguments.
    void (*run)(const std::wstring& suiteFolder, const std::vector<std::wstring>& args, HANDLE stopEvent);
    // With this set, a stop control is answered with SERVICE_STOP_PENDING for ever.
    bool stuckInStopPending;
    // With this set, a stop control is ignored: the service stays running.
    bool ignoreStop;
};

// Connects to the service control manager and runs program until it stops. The exit code.
int RunService(const ServiceProgram& program);

// Creates the service (demand start) or, when it exists, points it at binaryPath again.
bool RegisterOwnService(const wchar_t* serviceName, const std::wstring& binaryPath);

// A value of standins.ini, section component; "" when absent.
std::wstring StandInOption(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* key);
bool StandInFlag(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* key);

}  // namespace suite
