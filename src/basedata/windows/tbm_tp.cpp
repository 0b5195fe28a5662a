/*
 * Implements the goods picture window and the two functions that reach its single shared instance.
 * OpenPictureWindow sets the goods, the caller kind and a callback through setProduct, then shows
 * the window. Showing runs FormShow, which reads the stored path, and BitBtn1Click may replace
 * that path. Closing runs FormClose, which stores the path, clears all state and runs the callback
 * only when storing succeeded. When the window is already open for other goods, OpenPictureWindow
 * performs that close and reopen sequence by hand, so the old path is stored on the old goods.
 */
#include "windows/tbm_tp.h"

#include "data_module.h"
#include "goods_rules.h"
#include "text_lengths.h"
#include "windows/shared_dialogs.h"
#include "windows/picture_label.h"

#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {


TBM_TP::TBM_TP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BM_TP"));
    setWindowTitle(QStringLiteral("商品图片预览窗口"));
    setModal(false);
    resize(520, 460);
    auto* layout = new QVBoxLayout(this);
    Image1 = new PictureLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(Image1, 1);
    Label1 = new QLabel(QStringLiteral("注：为保证图片和软件的整体性，请把图片复制到软件安装目录的“图片”里"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("选择图片"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("清空图片"));
    BitBtn3 = MakeButton(this, "BitBtn3", QStringLiteral("退 出"));
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2, BitBtn3}));
    connect(BitBtn1, &QPushButton::clicked, this, &TBM_TP::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBM_TP::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TBM_TP::BitBtn3Click);
}

void TBM_TP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when restoring from
    // minimised, so only an explicit show rereads the path.
    if (!event->spontaneous())
        FormShow();
}

void TBM_TP::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

QPixmap TBM_TP::shownPicture() const
{
    return Image1->picture();
}

void TBM_TP::FormShow()
{
    try {
        // A read failure leaves an empty path, and showFile then has nothing to show.
        path_ = ReadGoodsPicture(db(), productCode_).path;
    } catch (const DbError&) {
        path_.clear();
    }
    // Runs also for an empty path, which replaces any picture left on screen.
    Image1->showFile(path_);
}

void TBM_TP::BitBtn1Click()
{
    const QString chosen = dialogs().openFile(this, QStringLiteral("图片文件"), QStringLiteral("."),
                                              QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (!chosen.isEmpty()) {
        // The path is made absolute before its length is checked, so the limit applies to the path
        // that is actually stored.
        const QString path = QFileInfo(chosen).absoluteFilePath();
        // TP holds 255 characters: a longer path is refused and the current one stays.
        const QString problem = TextLengthProblem(QStringLiteral("bm_sp"), QStringLiteral("TP"), path);
        if (problem.isEmpty())
            path_ = path;
        else
            dialogs().message(this, HintColonCaption, problem, MsgIcon::Warning);
    }
    // A cancelled choice shows the current picture again (none when no path is set).
    Image1->showFile(path_);
}

void TBM_TP::BitBtn2Click()
{
    // Only the display is emptied; path_ is kept, so closing still stores the previous path.
    Image1->clearPicture();
}

void TBM_TP::BitBtn3Click()
{
    close();
}

void TBM_TP::FormClose()
{
    bool stored = false;
    try {
        // The path is stored before the state is cleared; on a database error stored stays false
        // and the callback is not run.
        stored = StoreGoodsPicture(db(), productCode_, path_);
    } catch (const DbError& e) {
        dialogs().message(this, HintColonCaption, QStringLiteral("保存失败，请先保存然后重试！") + e.message(),
                          MsgIcon::Warning);
    }
    Image1->clearPicture();
    // The callback is moved out before the state is cleared, so it can open the window again
    // without its new values being wiped.
    const std::function<void()> told = std::move(stored_);
    stored_ = nullptr;
    callerKind_.clear();
    productCode_.clear();
    path_.clear();
    if (stored && told)
        told();
}

void TBM_TP::setProduct(const QString& code, const QString& callerKind, std::function<void()> stored)
{
    productCode_ = code;
    callerKind_ = callerKind;
    stored_ = std::move(stored);
}

TBM_TP* PictureWindow()
{
    // The instance is kept under the name "TBM_TP" and shared by every caller.
    return SharedGoodsDialog<TBM_TP>(QStringLiteral("TBM_TP"));
}

void OpenPictureWindow(const QString& code, const QString& callerKind, std::function<void()> stored)
{
    TBM_TP* window = PictureWindow();
    if (window->isVisible()) {
        // Another goods is on show: its path goes to its own row before the new one is
        // read. The same goods stays as it is, with a picture chosen but not yet stored.
        if (code.compare(window->productCode(), Qt::CaseInsensitive) != 0) {
            // Stores the old goods' path and runs its caller's callback before the new goods is
            // set and its path is read.
            window->FormClose();
            window->setProduct(code, callerKind, std::move(stored));
            window->FormShow();
        }
        window->raise();
        window->activateWindow();
        return;
    }
    window->setProduct(code, callerKind, std::move(stored));
    // The window is centred only when it is first shown, not when it is raised while already
    // visible.
    CentreOnScreen(window);
    window->show();
}

}  // namespace zq
