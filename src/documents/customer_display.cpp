/*
 * Turns an amount into the byte frame of the configured pole display and sends it over the shared
 * serial line. It silently gives up when the settings, model or port do not allow it.
 */
#include "customer_display.h"

#include "data_module.h"
#include "devices/serial_port.h"
#include "shared_routines.h"

namespace zq {

QString DisplayText(const Decimal& amount)
{
    return amount.isZero() ? QStringLiteral("0.00") : FormatAmount(12, 2, false, amount);
}

QByteArray DisplayFrame(const QString& model, int kind, const Decimal& amount)
{
    const QByteArray text = QByteArray("\x1B\x51\x41") + DisplayText(amount).toLatin1() + '\r';
    // For kinds 2 to 4 the DIY model adds a two-byte sequence and the digit of the kind, so kind 3
    // ends the frame with '3'.
    if (model == DisplayDiyLed8) {
        if (kind >= 2 && kind <= 4)
            return text + QByteArray("\x1B\x73") + char('0' + kind);
        return text;
    }
    if (model == DisplayLanpos) {
        if (kind == 2)
            return QByteArray("\x1B\x0C\x1B\x73\x02\x01\x1B\x0C\x1B\x73\x05\x00", 12) + text;
        if (kind == 4)
            return QByteArray("\x1B\x0C\x1B\x73\x05\x01\x1B\x0C\x1B\x73\x02\x00", 12) + text;
        return text;
    }
    return {};
}

int DisplayPortNumber(const QString& port)
{
    if (port.isEmpty())
        return 0;
    // Only one trailing digit is read: "COM2" gives 2, while "COM10" gives 0, so ShowGX sends
    // nothing.
    const QChar last = port.back();
    return last.isDigit() ? last.digitValue() : 0;
}

void ShowGX(int kind, const Decimal& amount)
{
    const LoginValues& login = dm().login;
    if (login.DisplayModel.isEmpty() || login.DisplayPort.isEmpty())
        return;
    const int port = DisplayPortNumber(login.DisplayPort);
    const QByteArray frame = DisplayFrame(login.DisplayModel, kind, amount);
    if (frame.isEmpty() || port <= 0)
        return;
    try {
        SerialPort& line = SerialPort::instance();
        if (login.DisplayModel == DisplayLanpos && !line.com_init(port, 9600))
            return;
        line.com_send(frame);
    } catch (const std::exception&) {
        // A display that fails shows nothing; the sale goes on.
    }
}

}  // namespace zq
