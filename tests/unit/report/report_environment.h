#pragma once
// The process's URL table is read once, so the whole test program shares one demo suite folder
// whose settings file points at one report server, started here and stopped at the end.
#include <gtest/gtest.h>

#include <string>

#include "loopback_http_server.h"

class ReportEnvironment : public ::testing::Environment {
public:
    static LoopbackHttpServer& Server();
    static const std::wstring& SuiteFolder();
    // The base the suite's settings file names: Server() + "/safei18n/".
    static std::wstring Base();

    void SetUp() override;
    void TearDown() override;
};

// The report parameters the environment gives the suite, as they appear in a query.
constexpr char kReportParameters[] =
    "mid=0123456789abcdef0123456789abcdef&ver=8.1.0.120&lan=en&os=6.1-x86&ch=offline";
