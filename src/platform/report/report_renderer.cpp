/*
 * Paints laid-out report pages with QPainter onto an image, a PDF writer or a printer. PaintPage
 * scales the painter so one painting unit is 0.01 mm, then hands each DrawnItem to paintItem.
 * paintItem draws the item's text, line, rectangle or image, then any frame. WritePdf and
 * PrintDocument set the device's page layout from the document size with layoutFor, and paintAll
 * opens a new device page before every page after the first.
 */
#include "report/report_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUuid>

namespace zq::report {

namespace {

constexpr double kPointMm = 25.4 / 72.0;
constexpr double kUnit = 100.0;  // painting units per mm (0.01 mm), so font pixel sizes stay exact

QRectF units(const QRectF& mm)
{
    return QRectF(mm.x() * kUnit, mm.y() * kUnit, mm.width() * kUnit, mm.height() * kUnit);
}

QPen pen(const QColor& color, double widthMm)
{
    QPen p(color);
    // A width below one unit becomes one unit, so a zero width never turns into Qt's cosmetic pen;
    // 0.2 mm gives 20 units.
    p.setWidthF(qMax(1.0, widthMm * kUnit));
    p.setCapStyle(Qt::SquareCap);
    return p;
}

void paintItem(QPainter& p, const DrawnItem& i)
{
    const QRectF r = units(i.rect);
    switch (i.kind) {
    case DrawnItem::Kind::Text: {
        if (i.fill.isValid())
            p.fillRect(r, i.fill);
        // The font size is given in painting units: 10.5 pt × 0.3528 mm/pt × 100 ≈ 370.
        QFont f = ReportFont(i.fontFamily, qRound(i.fontSize * kPointMm * kUnit), i.bold, i.italic);
        f.setUnderline(i.underline);
        p.setFont(f);
        p.setPen(i.color);
        // 0.6 mm of horizontal padding on each side keeps text off the frame lines; vertical
        // placement is left to the alignment flags.
        const double pad = 0.6 * kUnit;
        QRectF inner = r.adjusted(pad, 0, -pad, 0);
        p.save();
        // The clip, one unit wider than the box, keeps long text inside it; restore removes the
        // clip before the next item.
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        int flags = int(i.align);
        if (i.wordWrap)
            flags |= Qt::TextWordWrap;
        p.drawText(inner, flags, i.text);
        // Painted at a scale onto a picture (the preview), a font without a bold face loses
        // its synthetic bold, which printers and PDF keep: draw it once more a pixel aside.
        if (i.bold && p.device() && p.device()->devType() == QInternal::Image &&
            !QFontInfo(f).styleName().contains(QStringLiteral("Bold"), Qt::CaseInsensitive)) {
            // One device pixel in painting units: at 96 dpi the scale is 3.78/100, so a pixel is
            // about 26 units.
            const double pixel = p.transform().m11() > 0 ? 1.0 / p.transform().m11() : 0;
            // The shift is one device pixel or 4% of the font's pixel size, whichever is larger:
            // 370 units gives 14.8, so at 96 dpi the pixel (26) wins.
            p.drawText(inner.translated(qMax(pixel, f.pixelSize() * 0.04), 0), flags, i.text);
        }
        p.restore();
        break;
    }
    case DrawnItem::Kind::Line:
        p.setPen(pen(i.color, i.lineWidth));
        p.drawLine(QLineF(i.line.p1() * kUnit, i.line.p2() * kUnit));
        return;  // a line has no frame
    case DrawnItem::Kind::Rect:
        p.setPen(pen(i.color, i.lineWidth));
        p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
    case DrawnItem::Kind::Image: {
        if (i.fill.isValid())
            p.fillRect(r, i.fill);
        if (i.image.isNull())
            break;
        QRectF target = r;
        if (i.keepAspect) {
            // Fits the image inside the box and centres it: a 200×100 image in a 1000×1000 box
            // becomes 1000×500, placed 250 units down.
            QSizeF s = QSizeF(i.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
        }
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, i.smooth);
        p.drawImage(target, i.image);
        p.restore();
        break;
    }
    }
    // Frames are drawn last, over fill and content, in black at the frame's own width; each side
    // is a separate line, so any subset of sides can show.
    if (i.frame.any()) {
        p.setPen(pen(Qt::black, i.frame.width));
        if (i.frame.left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (i.frame.top)
            p.drawLine(r.topLeft(), r.topRight());
        if (i.frame.right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (i.frame.bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

QPageLayout layoutFor(const ReportDocument& doc)
{
    const QSizeF s = doc.pageSize;
    // QPageSize gets the portrait size and the orientation carries the turn: a 297×210 mm page
    // becomes 210×297 Landscape. Zero margins put the origin at the paper corner, which item
    // coordinates assume.
    const bool landscape = s.width() > s.height();
    const QSizeF portrait = landscape ? s.transposed() : s;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool paintAll(const ReportDocument& doc, QPainter& painter, QPagedPaintDevice& device, double devicePerMm)
{
    for (int n = 0; n < doc.pages.size(); ++n) {
        if (n > 0 && !device.newPage())
            return false;
        PaintPage(painter, doc.pages[n], devicePerMm);
    }
    return true;
}

}  // namespace

void PaintPage(QPainter& painter, const ReportPage& page, double devicePerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // After this scale one painting unit is 0.01 mm on the device: at 600 dpi perMm is 23.62, so
    // the factor is 0.2362.
    painter.scale(devicePerMm / kUnit, devicePerMm / kUnit);
    for (const DrawnItem& i : page.items)
        paintItem(painter, i);
    painter.restore();
}

QImage RenderPageImage(const ReportDocument& doc, int pageIndex, double dpi)
{
    const double perMm = dpi / 25.4;
    // The page in millimetres times pixels per millimetre, at least one pixel each way: A4 at 96
    // dpi gives 794×1123.
    QImage img(qMax(1, qRound(doc.pageSize.width() * perMm)), qMax(1, qRound(doc.pageSize.height() * perMm)),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    if (pageIndex < 0 || pageIndex >= doc.pages.size())
        return img;
    QPainter p(&img);
    PaintPage(p, doc.pages[pageIndex], perMm);
    return img;
}

bool WritePdf(const ReportDocument& doc, const QString& path, QString* error)
{
    const QFileInfo target(path);
    // The temporary name is the target's name with a leading dot, eight characters of a fresh UUID
    // and ".tmp". It is kept in the target's folder so the final rename stays within one
    // directory.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                         QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
    {
        // Opening the temporary file first shows whether the folder is writable before any
        // painting is done.
        QFile probe(temp);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, probe.errorString());
            return false;
        }
    }
    bool ok = false;
    {
        QPdfWriter writer(temp);
        writer.setCreator(QStringLiteral("Zelqua"));
        writer.setTitle(doc.title);
        writer.setResolution(600);
        writer.setPageLayout(layoutFor(doc));
        QPainter painter;
        if (painter.begin(&writer)) {
            ok = paintAll(doc, painter, writer, writer.resolution() / 25.4);
            ok = painter.end() && ok;
        }
    }
    if (ok) {
        // QFile::rename does not overwrite an existing file, so the old one is removed first.
        QFile::remove(path);
        ok = QFile::rename(temp, path);
    }
    if (!ok) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("无法写入文件“%1”！").arg(path);
    }
    return ok;
}

bool PrintDocument(const ReportDocument& doc, QPrinter& printer, QString* error)
{
    // Full-page mode puts the origin at the paper corner rather than at the printable area,
    // matching the zero-margin layout.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(doc));
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法启动打印机“%1”！").arg(printer.printerName());
        return false;
    }
    const bool ok = paintAll(doc, painter, printer, printer.resolution() / 25.4);
    painter.end();
    if (!ok && error)
        *error = QStringLiteral("打印失败！");
    return ok;
}

bool PrinterAvailable()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString NoPrinterMessage()
{
    return QStringLiteral("没有安装打印机，无法打印！请先安装打印机；也可以在预览窗口中另存为PDF文件。");
}

}  // namespace zq::report
