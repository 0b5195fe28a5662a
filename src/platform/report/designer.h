#pragma once
// The template designer: the bands of a template stacked as on the page, objects dragged
// and resized with the mouse, their properties edited at the side, a preview on the data
// the calling window offers, and saving back to the template file.
#include "report/report_engine.h"
#include "report/report_template.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QToolButton;

namespace zq::report {

class BandItem;
class ObjectItem;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const QString& path, const ReportTemplate& t, const ReportContext& preview, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // The template as it stands on the canvas.
    ReportTemplate currentTemplate() const;
    QString path() const { return path_; }
    bool isModified() const { return modified_; }

    QList<ObjectItem*> objectItems() const;
    ObjectItem* selectedObject() const;
    BandItem* selectedBand() const;
    BandItem* bandItem(BandType type) const;
    void select(QGraphicsItem* item);
    void selectObject(int index);  // in objectItems() order
    void selectBand(BandType type);
    // Moves the selected object by a distance in mm, as a drag does (snapped, kept inside
    // its band, passed to the band it is dropped on).
    void moveSelected(double dxMm, double dyMm);

    // Called by the canvas items.
    void objectChanged(ObjectItem* item);
    void dropped(ObjectItem* item);
    double scale() const { return 4.0; }  // scene units per mm at 100%

public slots:
    bool save();
    void previewReport();
    ObjectItem* addObject(ObjectKind kind);
    BandItem* addBand(BandType type);
    void deleteSelected();
    void insertField(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void loadTemplate(const ReportTemplate& t);
    void relayout();
    void selectionChanged();
    void showProperties();
    void applyProperties();
    void applyBand();
    void applyPage();
    void setModified(bool modified);
    void fillFieldList();
    BandItem* targetBand() const;

    QString path_;
    ReportContext preview_;
    PageSetup page_;
    QString name_;
    bool modified_ = false;
    bool updating_ = false;

    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QList<BandItem*> bands_;

    QLabel* selectionLabel_ = nullptr;
    QPlainTextEdit* propText_ = nullptr;
    QFontComboBox* propFont_ = nullptr;
    QDoubleSpinBox* propSize_ = nullptr;
    QCheckBox* propBold_ = nullptr;
    QCheckBox* propItalic_ = nullptr;
    QCheckBox* propUnderline_ = nullptr;
    QCheckBox* propWrap_ = nullptr;
    QComboBox* propAlign_ = nullptr;
    QComboBox* propVAlign_ = nullptr;
    QComboBox* propFormat_ = nullptr;
    QCheckBox* propFrame_[4] = {};
    QDoubleSpinBox* propFrameWidth_ = nullptr;
    QDoubleSpinBox* propX_ = nullptr;
    QDoubleSpinBox* propY_ = nullptr;
    QDoubleSpinBox* propW_ = nullptr;
    QDoubleSpinBox* propH_ = nullptr;
    QComboBox* propBarcode_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
    QCheckBox* bandFirstPage_ = nullptr;
    QComboBox* pagePaper_ = nullptr;
    QCheckBox* pageLandscape_ = nullptr;
    QDoubleSpinBox* pageSize_[2] = {};
    QDoubleSpinBox* pageMargin_[4] = {};
    QListWidget* fields_ = nullptr;
};

// A new template to start from: title, column header, data, page footer with the page number.
ReportTemplate NewTemplate(const QString& name);

// Opens the designer on a template file and waits until it closes. A missing file starts a
// new template of that name; a file that cannot be read is reported and not opened (so it
// is never overwritten).
void OpenDesigner(const QString& path, const ReportContext& preview, QWidget* parent);
// Replaces what OpenDesigner does (tests); an empty function restores the designer.
using DesignerOpener = std::function<void(const QString& path, const ReportContext& preview, QWidget* parent)>;
void SetDesignerOpener(DesignerOpener opener);

}  // namespace zq::report
