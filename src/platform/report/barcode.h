#pragma once
// Barcode symbols through libzint, as a bitmap of the bars (one pixel per module
// column; the renderer scales it without smoothing).
#include <QImage>
#include <QString>
#include <QStringList>

namespace zq::report {

// Type names: CODE128, EAN13, EAN8, UPCA, CODE39, ITF14, QRCODE. An unknown type or data the
// symbol cannot hold gives a null image and a message in *error.
QImage RenderBarcode(const QString& type, const QString& data, QString* error = nullptr);
QStringList BarcodeTypes();

}  // namespace zq::report
