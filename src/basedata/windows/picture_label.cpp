#include "windows/picture_label.h"

#include "shell/program_dir.h"

#include <QFileInfo>

namespace zq {

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(120, 90);
    // The picture follows the control's size, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

bool PictureLabel::showFile(const QString& path)
{
    clearPicture();
    if (path.isEmpty())
        return false;
    const QString file = ResolvePath(path);
    if (!QFileInfo(file).isFile())
        return false;
    picture_ = QPixmap(file);  // stays null for a file that is no picture
    fit();
    return !picture_.isNull();
}

void PictureLabel::clearPicture()
{
    picture_ = QPixmap();
    clear();
}

void PictureLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void PictureLabel::fit()
{
    if (picture_.isNull())
        return;
    setPixmap(picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace zq
