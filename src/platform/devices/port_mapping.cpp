/*
 * Turns a settings port name into its target through one process-wide mapping held in a
 * function-local static. When no mapping is installed, LPT and COM names numbered 1 to 99 get
 * device files. IsCupsTarget splits the queue name off a "cups:" target.
 */
#include "devices/port_mapping.h"

#include <QRegularExpression>

namespace zq {

namespace {
PortMapping& installed()
{
    static PortMapping mapping;
    return mapping;
}
}  // namespace

QString DefaultPortTarget(const QString& portName)
{
    static const QRegularExpression pattern(QStringLiteral("^(LPT|COM)([1-9][0-9]?)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(portName.trimmed());
    if (!match.hasMatch())
        return {};
    // For example, "com3" captures "com" and "3", giving index 2 and the target "/dev/ttyS2".
    // "COM0" and "COM100" fail the pattern and get "".
    const int index = match.captured(2).toInt() - 1;
    if (match.captured(1).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/usb/lp%1").arg(index);
    return QStringLiteral("/dev/ttyS%1").arg(index);
}

QString PortTarget(const QString& portName)
{
    const PortMapping& mapping = installed();
    return mapping ? mapping(portName) : DefaultPortTarget(portName);
}

void SetPortMapping(PortMapping mapping)
{
    installed() = std::move(mapping);
}

PortMapping CurrentPortMapping()
{
    return installed();
}

bool IsCupsTarget(const QString& target, QString* queue)
{
    static const QLatin1String prefix("cups:");
    if (!target.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    if (queue)
        *queue = target.mid(prefix.size()).trimmed();
    return true;
}

}  // namespace zq
