#pragma once
// The document lists and line-detail lists of the report menu.
namespace zq {

// Registers one DocumentQueryForm per list kind under its menu item, and fills
// DocumentHooks::showUnapprovedList.
void RegisterQueryWindows();

}  // namespace zq
