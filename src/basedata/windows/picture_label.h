#pragma once
// A picture shown centred and scaled proportionally to the control, as the goods
// window's panel and the picture window show a goods' picture. A path that does
// not lead to a readable picture shows nothing.
#include <QLabel>
#include <QPixmap>

namespace zq {

class PictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit PictureLabel(QWidget* parent = nullptr);

    // Shows the picture of a stored path (resolved as the shop's paths are); false
    // and an empty control when there is none.
    bool showFile(const QString& path);
    void clearPicture();
    // The picture shown, unscaled (null when none).
    const QPixmap& picture() const { return picture_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QPixmap picture_;
};

}  // namespace zq
