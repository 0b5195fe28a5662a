#pragma once
// A gateway request waits for its reply off the window thread, while a modal box
// ("正在连接短信网关，请稍候…") shows that the program is working and keeps the
// operator from starting anything else. The caller gets the result in order.
#include <functional>

class QWidget;

namespace zq {

// Runs `work` on a worker thread and returns when it is done; what it threw is
// thrown again here. `work` must not touch widgets.
void RunWithWaitBox(QWidget* parent, const std::function<void()>& work);

}  // namespace zq
