#pragma once
// The reminder windows' place in the program: the birthday and lost-customer
// reminders are created at start and shown by their menu items; the expiry alarm
// opens from its hidden menu item; the SMS window opens from its menu item and
// from the birthday reminder's automatic greetings.
namespace zq {

void RegisterReminderWindows();

}  // namespace zq
