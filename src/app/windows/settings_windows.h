#pragma once

namespace zq {

// Adds the settings window ("系统设置", XT_XTSZ) and the company window
// ("公司信息", JC_GSXX) to the window registry.
void RegisterSettingsWindows();

}  // namespace zq
