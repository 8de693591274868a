#pragma once
// The action script runner: shuts the suite's interface down and runs the embedded
// process, service, registry and file actions before the engine files are placed. One
// object per installation run, on the installation thread.
#include <windows.h>

#include <string>

#include "config/ini_document.h"

namespace install {

class CShell {
public:
    explicit CShell(const std::wstring& suiteFolder);
    virtual ~CShell() = default;

    // Runs the script resource type/id of the program (only "FILE" resources exist). False
    // when it cannot be read; every action is best effort and never fails the run.
    bool RunScript(const wchar_t* type, UINT id);
    // The same on a script already read (the RunOnce clean-up and the preamble included).
    void RunDocument(const config::CIniDocument& script);

    // "Tarvosafeuninst_" and the MD5 of the suite folder's UTF-16LE text: the RunOnce value
    // the suite's uninstaller leaves behind.
    const std::wstring& UninstallValueName() const { return uninstallValueName_; }

private:
    void DeleteUninstallCleanUp() const;
    void RunPreamble() const;
    void RunProcessSection() const;
    void RunServiceSection() const;
    void RunRegistrySection(const config::IniSection& section) const;
    void RunFileSection() const;

    std::wstring suiteFolder_;
    std::wstring uninstallValueName_;
    config::IniSection process_, service_, reg_, reg2_, file_;
};

}  // namespace install
