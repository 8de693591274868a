#pragma once
// What the installer's start-up gives its windows, for unit-test programs that paint or open
// windows under Wine. Call at namespace scope: `const bool kGdiplus = testsupport::UseGdiplus();`
namespace testsupport {

// GDI+ loaded from the system folder and started for the whole test program.
bool UseGdiplus();

// Wine treats activated windows as managed, and destroying one then waits two seconds for a
// window manager that Xvfb does not have. Unmanaged windows (chosen before the display driver
// loads, in the test's own throwaway prefix) are destroyed at once.
bool UseUnmanagedWindows();

}  // namespace testsupport
