#pragma once
// A real HTTP server on 127.0.0.1 for the report tests: it records every request and answers
// at once, with 404, slowly (a trickle of body bytes) or never. It serves until destroyed, at
// most kMaxConnections connections and kMaxLifetimeMs, so a forgotten server cannot hang a test.
#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    enum class Answer { kOk, kNotFound, kTrickle, kNever };
    static constexpr int kMaxConnections = 64;
    static constexpr unsigned long kMaxLifetimeMs = 120000;

    explicit LoopbackHttpServer(Answer answer = Answer::kOk);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return listener_ != INVALID_SOCKET; }
    unsigned short port() const { return port_; }
    // "http://localhost:PORT" followed by path (which starts with "/").
    std::wstring Url(const std::wstring& path) const;

    // Request targets ("/path?query") in arrival order.
    std::vector<std::string> Requests() const;
    // True once count requests arrived within timeoutMs.
    bool WaitForRequests(size_t count, unsigned long timeoutMs) const;

private:
    struct Connection {
        SOCKET socket;
        std::string received;
        bool answered = false;
        unsigned long lastTrickle = 0;
    };
    void Serve();
    void OnRequest(Connection& connection);

    Answer answer_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
