#pragma once
// The reminder windows' place in the program: the birthday and lost-customer
// reminders are created at start and shown by their menu items; the expiry alarm
// opens from its hidden menu item.
namespace zq {

void RegisterReminderWindows();

}  // namespace zq
