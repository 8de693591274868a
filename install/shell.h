#pragma once
// The action script runner: shuts the suite's interface down and runs the embedded
// process, service, registry and file actions before the engine files are placed.
#include <windows.h>

#include <string>

namespace install {

class CShell {
public:
    explicit CShell(const std::wstring& suiteFolder);
    virtual ~CShell() = default;

    // Runs the script resource type/id of the program. False when it cannot be read; every
    // action is best effort and never fails the run.
    bool RunScript(const wchar_t* type, UINT id);

private:
    std::wstring suiteFolder_;
};

}  // namespace install
