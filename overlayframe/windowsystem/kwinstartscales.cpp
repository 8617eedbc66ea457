/*
 * Asks KWin for its support information in one blocking call, then, as a separate step without any
 * I/O, turns the parsed screens into output scales. No bus, a failed connection and an error or
 * late reply all leave the facts empty, from which workingKWinScales makes an empty list.
 */
#include "kwinstartscales.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include <cmath>

namespace overlay::ws {

namespace {

// KWin answers in a few milliseconds; a KWin that does not is left to the
// Wayland connection's answer.
constexpr int kTimeoutMs = 500;

bool sessionBusNamed()
{
    // Without an address libdbus would try to start a bus of its own.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // With no address set, the bus socket's usual place in the runtime directory must exist.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

} // namespace

KWinStartFacts kwinFactsBeforeStart()
{
    KWinStartFacts facts;
    if (!sessionBusNamed())
        return facts;
    // The inner block destroys the connection object before disconnectFromBus, since a remaining
    // reference would keep the connection open.
    const QString name = QStringLiteral("overlay-start");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            const QDBusMessage reply = bus.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                               QStringLiteral("org.kde.KWin"), QStringLiteral("supportInformation")),
                QDBus::Block, kTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const QString info = reply.arguments().constFirst().toString();
                facts.version = kwinVersion(info);
                facts.screens = kwinScreens(info);
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return facts;
}

std::vector<NamedOutputScale> workingKWinScales(const KWinStartFacts &facts, bool qtTakesFractional)
{
    // A null version compares below 5.27, so an unrecognised KWin gets whole scales.
    const bool fractional = qtTakesFractional && facts.version >= QVersionNumber(5, 27);
    std::vector<NamedOutputScale> scales;
    scales.reserve(facts.screens.size());
    for (const KWinScreen &screen : facts.screens) {
        // Scale 1.5 becomes 180 in 120ths, or 2 when whole. Subtracting 1e-9 keeps a 2 with slight
        // floating-point excess from becoming 3.
        const OutputScale s = fractional ? OutputScale::fromPer120(static_cast<int>(std::lround(screen.scale * 120)))
                                         : OutputScale::whole(static_cast<int>(std::ceil(screen.scale - 1e-9)));
        scales.push_back({screen.name, s});
    }
    return scales;
}

} // namespace overlay::ws
