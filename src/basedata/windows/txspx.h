#pragma once
// The goods match list "商品选择" (Txspx). See pickers.h.
#include "windows/match_list_window.h"

namespace zq {

class Txspx : public MatchListWindow {
    Q_OBJECT
public:
    explicit Txspx(QWidget* parent = nullptr);
};

}  // namespace zq
