/*
 * Maps a fixed list of barcode type names onto libzint symbologies and renders a symbol into a
 * QImage. RenderBarcode looks the name up without regard to case, encodes the data as UTF-8, and
 * rasterises it without human-readable text. It then copies the RGB bitmap into the image pixel by
 * pixel. Any failure yields a null image, with the reason in *error.
 */
#include "report/barcode.h"

#include <zint.h>

#include <memory>

namespace zq::report {

namespace {

struct TypeName {
    const char* name;
    int symbology;
};
// EAN13 and EAN8 both map to zint's EANX symbology, which takes its EAN form from the data it is
// given.
const TypeName kTypes[] = {
    {"CODE128", BARCODE_CODE128}, {"EAN13", BARCODE_EANX}, {"EAN8", BARCODE_EANX},  {"UPCA", BARCODE_UPCA},
    {"CODE39", BARCODE_CODE39},   {"ITF14", BARCODE_ITF14}, {"QRCODE", BARCODE_QRCODE},
};

}  // namespace

QStringList BarcodeTypes()
{
    QStringList out;
    for (const TypeName& t : kTypes)
        out << QLatin1String(t.name);
    return out;
}

QImage RenderBarcode(const QString& type, const QString& data, QString* error)
{
    int symbology = -1;
    for (const TypeName& t : kTypes)
        if (type.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            symbology = t.symbology;
    if (symbology < 0) {
        if (error)
            *error = QStringLiteral("未知的条码类型“%1”").arg(type);
        return {};
    }
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("条码内容为空");
        return {};
    }
    // The deleter frees the symbol on every return path below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    sym->symbology = symbology;
    sym->show_hrt = 0;
    sym->scale = 0.5f;  // one pixel per module in the raster
    sym->input_mode = UNICODE_MODE;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Return codes at or above ZINT_ERROR are failures; lower non-zero codes are warnings, and
    // rendering goes on.
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(sym->errtxt);
        return {};
    }
    if (ZBarcode_Buffer(sym.get(), 0) >= ZINT_ERROR || !sym->bitmap) {
        if (error)
            *error = QString::fromLatin1(sym->errtxt);
        return {};
    }
    // zint's bitmap holds three bytes (red, green, blue) per pixel, row after row, and the loop
    // walks through them with p.
    const int w = sym->bitmap_width, h = sym->bitmap_height;
    QImage img(w, h, QImage::Format_RGB32);
    const unsigned char* p = sym->bitmap;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3)
            img.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    return img;
}

}  // namespace zq::report
