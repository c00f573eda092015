#pragma once
// A wide-area network on one machine: a TCP proxy that forwards each
// connection to a PostgreSQL server's Unix socket and holds every byte back
// for a set time in each direction, and that counts round trips: each time a
// client speaks again after the server has answered.
//
// Its ports are chosen by the system when it starts (127.0.0.1, port 0), so
// that several proxies on one machine never collide.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qelvan::bench {

class LatencyProxy {
public:
    LatencyProxy();
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    /// A new route: listens on 127.0.0.1 at a free port, which it returns,
    /// and forwards each connection to the Unix socket at `socketPath`.
    /// Add routes before start().
    int addRoute(const std::string& socketPath);

    /// Runs the proxy on a thread of its own until it is destroyed.
    void start();

    /// The time each byte is held back on its way, in each direction.
    void setOneWayDelay(std::chrono::microseconds delay) { m_delayUs = delay.count(); }

    /// Round trips on the route's connections so far.
    long roundTrips(int port) const;

    /// What the network does on a route: forwards; goes silent (holds every
    /// byte of its connections, accepts new ones and holds theirs, until it
    /// forwards again); is down (its connections reset, new ones refused,
    /// until it forwards again); or drips (the server's answers reach the
    /// client a byte every 100 ms, as over a line that barely holds).
    enum class Mode { Forward, Silent, Down, Drip };
    void setMode(int port, Mode mode);
    /// Cuts the route's connections now, as a broken line does; new ones pass.
    void cut(int port);

private:
    struct Route;
    struct Connection;
    void run();
    Route* route(int port) const;
    void wake();

    std::vector<std::unique_ptr<Route>> m_routes;
    std::atomic<long long> m_delayUs{0};
    std::atomic<bool> m_stop{false};
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace qelvan::bench
