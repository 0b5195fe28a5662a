#pragma once
// The preview window: pages one at a time, zoom, page through, print, save as PDF.
#include "report/report_engine.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace zq::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument doc, QWidget* parent = nullptr);

    int currentPage() const { return page_; }  // from 0
    int pageCount() const { return doc_.pageCount(); }
    double zoom() const { return zoom_; }
    const ReportDocument& document() const { return doc_; }
    // Whether a page went to a printer or a PDF file from this preview.
    bool sentOut() const { return sentOut_; }

public slots:
    void showPage(int index);
    void nextPage() { showPage(page_ + 1); }
    void previousPage() { showPage(page_ - 1); }
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void fitWidth();
    void print();
    // Asks for a file name and writes the PDF; false when cancelled or failed.
    bool saveAsPdf();
    // Asks for a text and shows the next page (after the current one, wrapping) holding it.
    void find();
    // The next page from `from` (wrapping) whose texts contain `text`; -1 when none.
    int findPage(const QString& text, int from) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    ReportDocument doc_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QString lastFind_;
    bool sentOut_ = false;
};

}  // namespace zq::report
