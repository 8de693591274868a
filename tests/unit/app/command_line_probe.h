#pragma once
// The probe of command_line_test: this program run again with switches of the test's choice.
namespace apptest {

// What the probe is started with, after its own path and "/probe".
constexpr wchar_t kProbeSwitches[] = L"/src:\"C:\\Some Folder\\payload.exe\" /S /log:";
// The probe's exit code when Parse(nullptr) found exactly /probe, /src without its quotes, /s
// (looked up in lower case) and the empty /log.
constexpr int kProbeFoundAll = 42;

// Parses the process command line and returns kProbeFoundAll when it holds kProbeSwitches as
// the test expects, otherwise 1.
int ProbeProcessCommandLine();

}  // namespace apptest
