#pragma once

// The start every benchmark driver shares: its Qt application, the rounds
// asked for on its command line, a private Xvfb for the programs it launches
// and its own probe connection to that server.
//
//     bench_<name> [rounds]

#include "xharness.h"
#include "xprobe.h"

#include <QCoreApplication>

#include <memory>

namespace bench {

// The rounds the first argument asks for (at least one), or `fallback`
// without one.
int roundsFrom(int argc, char *argv[], int fallback);

// A private Xvfb started and connected to, or null after saying why on
// stderr, each line starting with `name`.
std::unique_ptr<e2e::XServer> startServer(const char *name);

class DriverStart
{
public:
    // Makes the application and reads the rounds; start() then brings up the
    // server and the probe.
    DriverStart(const char *name, int &argc, char *argv[], int defaultRounds);
    ~DriverStart();
    DriverStart(const DriverStart &) = delete;
    DriverStart &operator=(const DriverStart &) = delete;

    // Starts the server and opens the probe on it; false (after saying why
    // on stderr) if either fails.
    bool start();

    int rounds() const { return m_rounds; }
    e2e::XServer &server() { return *m_server; }
    XProbe &probe() { return *m_probe; }

private:
    const char *m_name;
    QCoreApplication m_app;
    int m_rounds;
    std::unique_ptr<e2e::XServer> m_server;
    std::unique_ptr<XProbe> m_probe;
};

} // namespace bench
