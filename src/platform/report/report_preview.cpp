/*
 * Shows a ReportDocument one page at a time in a modal dialog. Every change of page or zoom goes
 * through refresh(), which renders only the current page at 96 dpi times the zoom into a label
 * inside a scroll area. It then brings the page label and zoom box into line. Toolbar buttons,
 * PageUp/PageDown, Ctrl+Home/End/F and Ctrl+wheel over the viewport all lead to showPage, setZoom
 * or find. A successful print or PDF save sets sentOut_, which QtReportOutput::preview returns to
 * its caller.
 */
#include "report/report_preview.h"

#include "devices/print_service.h"
#include "report/report_renderer.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace zq::report {

namespace {

QToolButton* button(QWidget* parent, const QString& name, const QString& text)
{
    return MakeToolButton(parent, name, text);
}

// Pixels per inch of the on-screen render. fitWidth uses the same value, so the page in mm maps to
// pixels the same way, e.g. A4's 210 mm gives about 793.7 px at zoom 1.0.
constexpr double kScreenDpi = 96.0;

}  // namespace

ReportPreview::ReportPreview(ReportDocument doc, QWidget* parent) : QDialog(parent), doc_(std::move(doc))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + doc_.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 700);

    auto* bar = new QHBoxLayout;
    auto* first = button(this, QStringLiteral("PreviewFirst"), QStringLiteral("首页"));
    auto* prev = button(this, QStringLiteral("PreviewPrev"), QStringLiteral("上一页"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PreviewPage"));
    auto* next = button(this, QStringLiteral("PreviewNext"), QStringLiteral("下一页"));
    auto* last = button(this, QStringLiteral("PreviewLast"), QStringLiteral("末页"));
    auto* out = button(this, QStringLiteral("PreviewZoomOut"), QStringLiteral("缩小"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("PreviewZoom"));
    // Each item's data holds the zoom as a fraction (0.5 to 2.0), and refresh looks it up again
    // with findData.
    for (int z : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    auto* in = button(this, QStringLiteral("PreviewZoomIn"), QStringLiteral("放大"));
    auto* fit = button(this, QStringLiteral("PreviewFit"), QStringLiteral("页宽"));
    auto* printBtn = button(this, QStringLiteral("PreviewPrint"), QStringLiteral("打印"));
    auto* pdf = button(this, QStringLiteral("PreviewSavePdf"), QStringLiteral("另存为PDF"));
    auto* findBtn = button(this, QStringLiteral("PreviewFind"), QStringLiteral("查找"));
    auto* close = button(this, QStringLiteral("PreviewClose"), QStringLiteral("退出"));
    // The close button is left out here and added after the stretch, so it sits at the right end.
    for (QWidget* w : std::initializer_list<QWidget*>{first, prev, pageLabel_, next, last, out, zoomBox_, in, fit, findBtn, printBtn, pdf})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PreviewArea"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new QLabel;
    canvas_->setObjectName(QStringLiteral("PreviewCanvas"));
    scroll_->setWidget(canvas_);
    // Filters the viewport's events so that Ctrl+wheel zooms instead of scrolling; see
    // eventFilter.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prev, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(in, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(out, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(fit, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    connect(printBtn, &QToolButton::clicked, this, &ReportPreview::print);
    connect(pdf, &QToolButton::clicked, this, &ReportPreview::saveAsPdf);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(findBtn, &QToolButton::clicked, this, &ReportPreview::find);
    // Index 2 is "100%", which matches the starting zoom_ of 1.0. refresh() then draws page 0 for
    // the first time.
    zoomBox_->setCurrentIndex(2);
    refresh();
}

void ReportPreview::showPage(int index)
{
    // Clamps into range, e.g. with 5 pages showPage(7) gives 4 and showPage(-1) gives 0. With no
    // pages, qMax keeps the range at 0..0.
    const int clamped = qBound(0, index, qMax(0, pageCount() - 1));
    // Pressing next on the last page does nothing, but a page still lacking a pixmap is redrawn.
    if (clamped == page_ && canvas_->pixmap().isNull() == false)
        return;
    page_ = clamped;
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    // Keeps the zoom within 20%–500%. Repeated zoomIn from 1.0 goes 1.25, 1.5625, … and stops at
    // 5.0.
    zoom_ = qBound(0.2, zoom, 5.0);
    refresh();
}

void ReportPreview::fitWidth()
{
    const double widthPx = doc_.pageSize.width() / 25.4 * kScreenDpi;
    if (widthPx > 0)
        setZoom((scroll_->viewport()->width() - 20) / widthPx);
}

void ReportPreview::refresh()
{
    const QImage img = RenderPageImage(doc_, page_, kScreenDpi * zoom_);
    canvas_->setPixmap(QPixmap::fromImage(img));
    canvas_->resize(img.size());
    // A document with no pages shows "第 0 / 0 页".
    pageLabel_->setText(QStringLiteral("第 %1 / %2 页").arg(pageCount() ? page_ + 1 : 0).arg(pageCount()));
    const int percent = qRound(zoom_ * 100);
    // The zoom is rounded to whole percent before the lookup. For example, 1.5625 becomes 156,
    // which is not in the list, so the box shows the edited text "156%" instead.
    const int i = zoomBox_->findData(percent / 100.0);
    if (i >= 0) {
        zoomBox_->setCurrentIndex(i);
    } else {
        zoomBox_->setEditable(true);
        zoomBox_->setEditText(QStringLiteral("%1%").arg(percent));
    }
}

void ReportPreview::print()
{
    // The printers and their settings come from the print service, and so does the
    // job's fate: both are asked off the window thread. Only the print dialog itself
    // asks on it, right after the service answered.
    std::shared_ptr<QPrinter> printer;
    try {
        // The lambda gets a copy of this holder, so the printer it creates is still reachable here
        // once the service call returns.
        auto found = std::make_shared<std::shared_ptr<QPrinter>>();
        CallPrintService([found](const std::atomic<bool>&) {
            if (!PrinterAvailable())
                throw DeviceError(NoPrinterMessage());
            *found = std::make_shared<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        });
        printer = *found;
    } catch (const DeviceError& e) {
        dialogs().message(this, HintCaption, e.message(), MsgIcon::Warning);
        return;
    }
    // The dialog edits the same QPrinter that the second job uses, so the operator's choices apply
    // to the print.
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // The document is copied into the job, and the printer is shared with it.
        CallPrintService([doc = doc_, printer](const std::atomic<bool>&) {
            QString failure;
            if (!PrintDocument(doc, *printer, &failure))
                throw DeviceError(failure);
        });
        // Set only when the job ran without throwing. In both failure cases below, sentOut_ stays
        // false.
        sentOut_ = true;
    } catch (const PrintServiceSilent& e) {
        dialogs().message(this, HintCaption, e.message(), MsgIcon::Warning);
    } catch (const DeviceError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
    }
}

bool ReportPreview::saveAsPdf()
{
    const QString base = doc_.title.isEmpty() ? QStringLiteral("报表") : doc_.title;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the title (or 报表) plus ".pdf" in the user's documents folder.
    QString path = dialogs().saveFile(this, QStringLiteral("另存为PDF文件"), QDir(dir).filePath(base + QStringLiteral(".pdf")),
                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    // Adds the extension when it was missing, e.g. "月报" becomes "月报.pdf"; "A.PDF" is kept as it
    // is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!WritePdf(doc_, path, &error)) {
        dialogs().message(this, QStringLiteral("错误"), error, MsgIcon::Error);
        return false;
    }
    sentOut_ = true;
    return true;
}

int ReportPreview::findPage(const QString& text, int from) const
{
    const int n = pageCount();
    // An empty text returns -1 at once. With no pages the loop never runs, so the modulo below
    // never divides by zero.
    for (int k = 0; k < n && !text.isEmpty(); ++k) {
        // Wraps past the end, e.g. with 5 pages and from=4 it checks 4, 0, 1, 2, 3.
        const int p = (from + k) % n;
        for (const QString& t : doc_.pages[p].texts())
            if (t.contains(text, Qt::CaseInsensitive))
                return p;
    }
    return -1;
}

void ReportPreview::find()
{
    QString text = lastFind_;
    if (!dialogs().inputText(this, QStringLiteral("查找"), QStringLiteral("查找内容："), text) || text.isEmpty())
        return;
    // Searching again for the same text starts after the current page, so repeated finds step
    // through the matches. A new text may match the page already shown.
    const bool again = text == lastFind_;
    lastFind_ = text;
    const int page = findPage(text, again ? page_ + 1 : page_);
    if (page < 0) {
        dialogs().message(this, HintCaption, QStringLiteral("没有找到“%1”。").arg(text), MsgIcon::Information);
        return;
    }
    showPage(page);
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        // Home and End without Ctrl fall through to QDialog's default handling.
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_F:
        if (event->modifiers() & Qt::ControlModifier) {
            find();
            return;
        }
        break;
    default:
        break;
    }
    // Every key not handled above, Escape included, gets the dialog's usual behaviour.
    QDialog::keyPressEvent(event);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Any positive vertical delta zooms in; zero or negative zooms out.
            wheel->angleDelta().y() > 0 ? zoomIn() : zoomOut();
            // Consuming the event keeps the scroll area from also scrolling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zq::report
