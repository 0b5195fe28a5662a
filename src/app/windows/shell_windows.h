#pragma once

namespace zq {

// Registers the shell's own windows and actions with the window registry:
// the rights editor (XT_QXSZ), the password window (XT_MM), the About box
// (BZ_GY), the navigator (Tform1::NavigatorKey()), the updater (XT_RJSJ), the
// screen saver (XT_PB) and the front-desk program (POS1).
void RegisterShellWindows();

}  // namespace zq
