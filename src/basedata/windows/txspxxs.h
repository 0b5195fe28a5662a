#pragma once
// The stock match list "商品选择" (Txspxxs). See pickers.h.
#include "windows/match_list_window.h"

namespace zq {

class Txspxxs : public MatchListWindow {
    Q_OBJECT
public:
    explicit Txspxxs(QWidget* parent = nullptr);
};

}  // namespace zq
