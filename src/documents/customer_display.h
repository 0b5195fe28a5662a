#pragma once
// The customer pole display beside the till: one amount at a time, in the frame
// of the model the settings name ([xsd] GXXH, read at login into DisplayModel), on
// the port of [xsd] GXDK (DisplayPort, "COM1"/"COM2"). Errors of the display are
// never reported: a dark display must not stop a sale.
#include "money/decimal.h"

#include <QByteArray>
#include <QString>

namespace zq {

inline const QString DisplayDiyLed8 = QStringLiteral("DIY PD-LED8");
inline const QString DisplayLanpos = QStringLiteral("LANPOS IC-851");

// What the display shows: "0.00" for 0, else the amount with two places.
QString DisplayText(const Decimal& amount);
// The bytes of one showing for the model (kind 2 due, 3 paid, 4 change); empty for
// a model that is not known.
QByteArray DisplayFrame(const QString& model, int kind, const Decimal& amount);
// The port number of a DisplayPort text (its last character); 0 when there is none.
int DisplayPortNumber(const QString& port);

// Sends one amount with the login's DisplayModel and DisplayPort through the serial
// line: nothing when either is empty, the model unknown or the port unreadable. The
// LANPOS model opens its port at 9600 for each showing (nothing sent when it will
// not open); the DIY model sends on the port the checkout opened when it was shown.
void ShowGX(int kind, const Decimal& amount);

}  // namespace zq
