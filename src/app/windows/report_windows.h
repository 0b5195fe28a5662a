#pragma once
// Window factories of the printing layer, added to the window registry at start-up.
namespace zq {

// Registers the template window "TGG_DJ" (no menu item opens it; callers reach it through
// DesignTemplate, the shell through its registry name) and creates it, as at start.
void RegisterReportWindows();

}  // namespace zq
