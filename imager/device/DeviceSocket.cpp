/*
 * Resolves the controller's TCP port, taking a valid ORVAN_DEVICE_PORT override over the fixed
 * default.
 */
#include "imager/device/DeviceSocket.h"

quint16 DevicePort() {
    constexpr quint16 kControllerPort = 20;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ORVAN_DEVICE_PORT", &ok);
    return ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : kControllerPort;
}
