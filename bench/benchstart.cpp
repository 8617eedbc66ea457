/*
 * Sets up a benchmark driver in two steps: the constructor makes the application and reads the
 * rounds, then start() launches the X server and connects the probe to its display. server() and
 * probe() dereference pointers that start() fills, so call them only after it returns true.
 */
#include "benchstart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

int roundsFrom(int argc, char *argv[], int fallback)
{
    // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all mean one round.
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

std::unique_ptr<e2e::XServer> startServer(const char *name)
{
    auto server = std::make_unique<e2e::XServer>();
    if (!server->start()) {
        std::fprintf(stderr, "%s: cannot start Xvfb: %s\n", name, qPrintable(server->errorString()));
        return nullptr;
    }
    return server;
}

DriverStart::DriverStart(const char *name, int &argc, char *argv[], int defaultRounds)
    : m_name(name)
    , m_app(argc, argv)
    , m_rounds(roundsFrom(argc, argv, defaultRounds))
{ }

// Members are destroyed in reverse order of declaration, so the probe goes before the server it is
// connected to.
DriverStart::~DriverStart() = default;

bool DriverStart::start()
{
    m_server = startServer(m_name);
    if (!m_server)
        return false;
    m_probe = std::make_unique<XProbe>(m_server->displayName().toStdString());
    if (!m_probe->ok()) {
        std::fprintf(stderr, "%s: cannot open the probe connection\n", m_name);
        return false;
    }
    return true;
}

} // namespace bench
