#pragma once
// How the windows wait for the print service (devices/print_service.h): the events
// go on, so every window keeps painting, and once the wait is more than a moment
// the program's modal work box says what it waits for and keeps the operator from
// starting anything else meanwhile.

namespace zq {

// Installs that wait for the whole process (the application object does it).
void InstallPrintServiceWaitBox();

}  // namespace zq
