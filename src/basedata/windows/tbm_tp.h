#pragma once
// The goods picture window: shows the picture of one goods, lets the operator
// choose or replace it, and stores the picture's full path in the goods' TP when
// it closes. Created at program start and reused; the goods window and the sales
// and rental lines open it through OpenPictureWindow.
#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QPushButton;

namespace zq {

class PictureLabel;

class TBM_TP : public QDialog {
    Q_OBJECT
public:
    explicit TBM_TP(QWidget* parent = nullptr);

    void FormShow();     // reads the goods' path and shows its picture
    void BitBtn1Click();  // 选择图片
    void BitBtn2Click();  // 清空图片 (the path stays)
    void BitBtn3Click();  // 退 出
    // Stores PicturePath in the goods and refreshes the goods window when it opened
    // this one; then empties the three values. What closing does.
    void FormClose();

    // The picture shown (null when none).
    QPixmap shownPicture() const;
    // The goods whose picture is shown and stored, the full path stored on closing,
    // and who opened it ("SP": the goods window). Set by OpenPictureWindow.
    QString productCode() const { return productCode_; }
    QString picturePath() const { return path_; }
    QString callerKind() const { return callerKind_; }
    // `stored` runs after closing has stored a path (the goods window reloads its list).
    void setProduct(const QString& code, const QString& callerKind, std::function<void()> stored = {});

    PictureLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString productCode_;
    QString path_;
    QString callerKind_;
    std::function<void()> stored_;
};

// The one picture window (the start-up one, or made on first use when there is none).
TBM_TP* PictureWindow();
// Shows the picture window for a goods. When it is already showing another goods,
// that goods' path is stored first, as closing would, so it never lands on the new one.
// `stored` is called once the path of this opening has been stored (the goods window
// passes its reload at the same row); the caller that opened it is the one told.
void OpenPictureWindow(const QString& code, const QString& callerKind, std::function<void()> stored = {});

}  // namespace zq
