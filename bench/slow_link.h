#pragma once
// A slow network link for the benches: a TCP relay on 127.0.0.1 that holds
// every chunk it reads for a set time before passing it on, each direction on
// its own. A delay line, not a sleep per chunk: a chunk read while another
// waits is held for the delay from its own arrival, no longer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class SlowLink
{
public:
    // Relays to upstreamHost:upstreamPort; chunks wait `delay` each way.
    SlowLink(const std::string &upstreamHost, int upstreamPort, std::chrono::microseconds delay);
    ~SlowLink();
    SlowLink(const SlowLink &) = delete;
    SlowLink &operator=(const SlowLink &) = delete;

    int port() const { return port_; }
    // Chunks read from the clients (the requests sent), since the last reset.
    std::uint64_t chunksSent() const { return sent_.load(); }
    void resetCount() { sent_ = 0; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::atomic<std::uint64_t> sent_{0};
};
