#pragma once
// The About box: the product's name and version.
#include <QWidget>

class QLabel;
class QPushButton;

namespace zq {

class TGY : public QWidget {
    Q_OBJECT
public:
    explicit TGY(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // product
    QLabel* Label2 = nullptr;  // version
    QPushButton* BitBtn1 = nullptr;  // 确定
};

}  // namespace zq
