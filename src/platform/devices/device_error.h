#pragma once
#include <QString>
#include <stdexcept>

namespace zq {

// A device (port, printer, serial line) that cannot be reached.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace zq
