/*
 * Edits report templates visually in a modal dialog on a QGraphicsScene. Each template band is a
 * BandItem stacked vertically in band order, and each report object is an ObjectItem child of its
 * band, placed in millimetres times the designer's scale(). Mouse and key edits change the items'
 * own copies of the objects. showProperties fills the side panel with updating_ set so the panel's
 * signals are ignored, while applyProperties, applyBand and applyPage write panel edits back.
 * currentTemplate rebuilds a ReportTemplate from the items for saving and previewing.
 */
#include "report/designer.h"

#include "report/barcode.h"
#include "report/report_output.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zq::report {

namespace {

// Millimetres per typographic point: 25.4 mm to the inch divided by 72 points to the inch, about
// 0.353.
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kGrid = 0.5;     // mm
constexpr double kGutter = 90.0;  // scene units left of the page for band captions
constexpr double kHandle = 8.0;   // scene units
// Custom item type ids let the type() checks tell bands from objects before the static_casts used
// throughout.
constexpr int kBandItemType = QGraphicsItem::UserType + 1;
constexpr int kObjectItemType = QGraphicsItem::UserType + 2;

// Rounds to the nearest multiple of kGrid: 12.26 mm is 24.52 grid steps, which rounds to 25,
// giving 12.5 mm.
double snap(double mm)
{
    return qRound(mm / kGrid) * kGrid;
}

// A band's position in AllBandTypes decides its place on the canvas and in the saved template; a
// type missing from that list gives -1 and sorts first.
int bandOrder(BandType t)
{
    return int(AllBandTypes().indexOf(t));
}

// A function-local static that holds the hook set by SetDesignerOpener; it stays empty until one
// is set.
DesignerOpener& opener()
{
    static DesignerOpener o;
    return o;
}

}  // namespace

// ---- canvas items ---------------------------------------------------------------------

class BandItem : public QGraphicsItem {
public:
    // Holds its own copy of the band's settings; the band's objects become child items instead.
    // Bands can be selected but not dragged, because relayout sets their position.
    BandItem(ReportDesigner* designer, const Band& band, double widthMm)
        : designer_(designer), type_(band.type), heightMm_(band.height), widthMm_(widthMm), firstPage_(band.printOnFirstPage),
          stretch_(band.stretch)
    {
        setFlag(ItemIsSelectable);
    }
    int type() const override { return kBandItemType; }
    BandType bandType() const { return type_; }
    double heightMm() const { return heightMm_; }
    double widthMm() const { return widthMm_; }
    bool printOnFirstPage() const { return firstPage_; }
    void setPrintOnFirstPage(bool v) { firstPage_ = v; }
    bool stretches() const { return stretch_; }
    void setStretches(bool v) { stretch_ = v; }
    // Heights below 1 mm are raised to 1. prepareGeometryChange must come before the change
    // because boundingRect depends on the height.
    void setHeightMm(double h)
    {
        prepareGeometryChange();
        heightMm_ = qMax(1.0, h);
    }
    void setWidthMm(double w)
    {
        prepareGeometryChange();
        widthMm_ = w;
    }
    // The page part of the band in scene units, measured from the band's own origin; the caption
    // gutter lies at negative x.
    QRectF pageRect() const { return QRectF(0, 0, widthMm_ * designer_->scale(), heightMm_ * designer_->scale()); }
    // Reaches kGutter to the left for the caption strip, and one unit right and down so the dashed
    // bottom line is repainted.
    QRectF boundingRect() const override { return pageRect().adjusted(-kGutter, 0, 1, 1); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = pageRect();
        p->fillRect(r, Qt::white);
        // The caption strip stops 4 units short of the page and turns light blue while the band is
        // selected.
        p->fillRect(QRectF(-kGutter, 0, kGutter - 4, r.height()), isSelected() ? QColor(0xcc, 0xdd, 0xff) : QColor(0xee, 0xee, 0xee));
        p->setPen(QPen(QColor(0x99, 0x99, 0x99), 0, Qt::DashLine));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->setPen(Qt::darkGray);
        QFont f = p->font();
        f.setPixelSize(12);
        p->setFont(f);
        // The text area is at least 14 units high, so a very low band still shows the first line
        // of its caption.
        p->drawText(QRectF(-kGutter + 4, 2, kGutter - 10, qMax(14.0, r.height() - 4)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    BandTypeCaption(type_));
    }

private:
    ReportDesigner* designer_;
    BandType type_;
    double heightMm_;
    double widthMm_;
    bool firstPage_;
    bool stretch_;
};

class ObjectItem : public QGraphicsItem {
public:
    // Keeps its own copy of the report object; edits change this copy, and currentTemplate reads
    // it back.
    ObjectItem(ReportDesigner* designer, const ReportObject& o) : designer_(designer), obj_(o)
    {
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setAcceptHoverEvents(true);
        syncPos();
    }
    int type() const override { return kObjectItemType; }
    const ReportObject& object() const { return obj_; }
    ReportObject& object() { return obj_; }
    // Casts without checking, so an object's parent must be a BandItem; clampToBand checks for
    // having no parent at all.
    BandItem* band() const { return static_cast<BandItem*>(parentItem()); }

    // The object's box (a line's rectangle normalised), mm in its band.
    QRectF box() const { return obj_.rect.normalized(); }
    // Moves the item to the box's top-left in scene units. syncing_ makes itemChange let this move
    // through unsnapped and without translating the rect a second time.
    void syncPos()
    {
        syncing_ = true;
        prepareGeometryChange();
        setPos(box().topLeft() * designer_->scale());
        syncing_ = false;
        update();
    }
    // A line's rect may have a negative width or height to record its direction, and the new box
    // is laid out so the line keeps that direction. Example: a line from (30,0) to (0,10) given
    // the box (5,0,40,10) becomes (45,0) to (5,10).
    void setBox(const QRectF& b)
    {
        prepareGeometryChange();
        if (obj_.kind == ObjectKind::Line) {
            const bool rightward = obj_.rect.width() >= 0, downward = obj_.rect.height() >= 0;
            const QPointF p1(rightward ? b.left() : b.right(), downward ? b.top() : b.bottom());
            const QPointF p2(rightward ? b.right() : b.left(), downward ? b.bottom() : b.top());
            obj_.rect = QRectF(p1, p2);
        } else {
            obj_.rect = b;
        }
        syncPos();
    }
    // Keeps the object inside its band.
    void clampToBand()
    {
        if (!band())
            return;
        QRectF b = box();
        // Example: in a band 100 mm wide, a 30 mm box at x 85 moves to x 70; a box wider than the
        // band goes to x 0.
        const double maxX = qMax(0.0, band()->widthMm() - b.width());
        const double maxY = qMax(0.0, band()->heightMm() - b.height());
        b.moveTo(qBound(0.0, b.left(), maxX), qBound(0.0, b.top(), maxY));
        setBox(b);
    }

    // Reaches 3 units up and left for the selection outline drawn at -2, and kHandle down and
    // right for the resize handle centred on the corner.
    QRectF boundingRect() const override
    {
        const double s = designer_->scale();
        return QRectF(0, 0, box().width() * s, box().height() * s).adjusted(-3, -3, kHandle, kHandle);
    }

    // Draws in item coordinates: r is the box in scene units, with its top-left at the item's
    // origin.
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const double s = designer_->scale();
        const QRectF r(0, 0, box().width() * s, box().height() * s);
        switch (obj_.kind) {
        case ObjectKind::Text: {
            if (obj_.fill.isValid())
                p->fillRect(r, obj_.fill);
            QFont f(obj_.fontFamily);
            // Points are turned into pixels at the current scale: 9 pt at a scale of 4 gives 9 ×
            // 0.353 × 4 ≈ 12.7, which rounds to 13 and never goes below 1.
            f.setPixelSize(qMax(1, qRound(obj_.fontSize * kPointMm * s)));
            f.setBold(obj_.bold);
            f.setItalic(obj_.italic);
            f.setUnderline(obj_.underline);
            p->setFont(f);
            p->setPen(obj_.color);
            int flags = int(obj_.align);
            if (obj_.wordWrap)
                flags |= Qt::TextWordWrap;
            // The clip keeps long text inside the box, and save/restore drops the clip before the
            // frame and the selection are drawn.
            p->save();
            p->setClipRect(r);
            p->drawText(r.adjusted(2, 0, -2, 0), flags, obj_.text);
            p->restore();
            break;
        }
        case ObjectKind::Line: {
            p->setPen(QPen(obj_.color, qMax(1.0, obj_.lineWidth * s)));
            const QPointF origin = box().topLeft();
            // Endpoints are taken relative to the normalised box, so a line drawn right-to-left or
            // bottom-to-top still starts at its first point.
            p->drawLine((obj_.rect.topLeft() - origin) * s, (obj_.rect.bottomRight() - origin) * s);
            break;
        }
        case ObjectKind::Rect:
            p->setPen(QPen(obj_.color, qMax(1.0, obj_.lineWidth * s)));
            p->setBrush(obj_.fill.isValid() ? QBrush(obj_.fill) : QBrush());
            p->drawRect(r);
            break;
        // Draws only a dotted placeholder with the picture's text; the image is not loaded on the
        // canvas.
        case ObjectKind::Picture:
            p->setPen(QPen(Qt::gray, 0, Qt::DotLine));
            p->drawRect(r);
            p->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("图片\n") + obj_.text);
            break;
        // Draws placeholder stripes every 6 units, 2 or 3 units wide, rather than a real encoded
        // symbol. When the text is shown, its height (1.3 times the font's pixel size) is kept
        // free at the bottom.
        case ObjectKind::Barcode: {
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::black);
            const double textH = obj_.showText ? obj_.fontSize * kPointMm * s * 1.3 : 0;
            for (double x = 2; x < r.width() - 2; x += 6)
                p->drawRect(QRectF(x, 0, (int(x) % 4) ? 2 : 3, qMax(2.0, r.height() - textH)));
            p->setPen(Qt::black);
            if (obj_.showText)
                p->drawText(QRectF(0, r.height() - textH, r.width(), textH), Qt::AlignCenter, obj_.text);
            break;
        }
        }
        // Frame sides are drawn only where they are set. A text object without any frame gets a
        // light dotted outline, so its box stays visible while designing.
        if (obj_.frame.any()) {
            p->setPen(QPen(Qt::black, qMax(1.0, obj_.frame.width * s)));
            if (obj_.frame.left)
                p->drawLine(r.topLeft(), r.bottomLeft());
            if (obj_.frame.top)
                p->drawLine(r.topLeft(), r.topRight());
            if (obj_.frame.right)
                p->drawLine(r.topRight(), r.bottomRight());
            if (obj_.frame.bottom)
                p->drawLine(r.bottomLeft(), r.bottomRight());
        } else if (obj_.kind == ObjectKind::Text) {
            p->setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 0, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
        }
        if (isSelected()) {
            p->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(-2, -2, 2, 2));
            // The filled square at the bottom-right corner is the resize handle that nearHandle
            // tests for.
            p->fillRect(QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle), QColor(0x20, 0x60, 0xd0));
        }
    }

protected:
    // While dragging, ItemPositionChange snaps the proposed position to the 0.5 mm grid, and
    // ItemPositionHasChanged shifts the stored rect by the distance moved, so a line keeps its
    // direction. Both are skipped during syncPos, whose position already comes from the rect.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionChange && !syncing_) {
            const double s = designer_->scale();
            const QPointF p = value.toPointF();
            return QPointF(snap(p.x() / s) * s, snap(p.y() / s) * s);
        }
        if (change == ItemPositionHasChanged && !syncing_) {
            const QPointF mm = pos() / designer_->scale();
            obj_.rect.translate(mm - box().topLeft());
        }
        return QGraphicsItem::itemChange(change, value);
    }
    // True when the point lies within kHandle units of the box's bottom-right corner, in item
    // coordinates.
    bool nearHandle(const QPointF& p) const
    {
        const double s = designer_->scale();
        const QPointF corner(box().width() * s, box().height() * s);
        return qAbs(p.x() - corner.x()) <= kHandle && qAbs(p.y() - corner.y()) <= kHandle;
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override
    {
        // Shows the diagonal resize cursor only over the handle of a selected object, and the move
        // cursor everywhere else.
        setCursor(isSelected() && nearHandle(e->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    }
    // A left press on the handle of a selected object starts a resize and is accepted, so the base
    // class does not start a move; any other press is handled as usual.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        resizing_ = isSelected() && nearHandle(e->pos()) && e->button() == Qt::LeftButton;
        if (resizing_) {
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }
    // During a resize, the mouse position is turned into mm relative to the object's top-left,
    // snapped, and used as the new width and height. The minimum is 1 mm, or 0 for lines so they
    // can be flat. The designer is told at each step so the panel follows.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override
    {
        if (resizing_) {
            const double s = designer_->scale();
            QRectF b = box();
            b.setWidth(qMax(obj_.kind == ObjectKind::Line ? 0.0 : 1.0, snap(e->pos().x() / s)));
            b.setHeight(qMax(obj_.kind == ObjectKind::Line ? 0.0 : 1.0, snap(e->pos().y() / s)));
            setBox(b);
            designer_->objectChanged(this);
            return;
        }
        QGraphicsItem::mouseMoveEvent(e);
    }
    // Both moves and resizes end in dropped, which may move the object into another band and then
    // clamps it into its band.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override
    {
        const bool wasResizing = resizing_;
        resizing_ = false;
        if (!wasResizing)
            QGraphicsItem::mouseReleaseEvent(e);
        designer_->dropped(this);
    }

private:
    ReportDesigner* designer_;
    ReportObject obj_;
    bool resizing_ = false;
    bool syncing_ = false;
};

// ---- the window ------------------------------------------------------------------------

ReportTemplate NewTemplate(const QString& name)
{
    // Builds a starter layout: a bold, centred title across the content width in a 14 mm title
    // band, empty column-header (7 mm) and master-data (6 mm) bands, and a 9 pt centred
    // page-number text in an 8 mm footer. Objects are appended to the band that ensureBand
    // returns.
    ReportTemplate t;
    t.name = name;
    const double w = t.page.contentWidth();
    ReportObject title;
    title.text = name;
    title.rect = QRectF(0, 0, w, 10);
    title.fontFamily = QStringLiteral("黑体");
    title.fontSize = 16;
    title.bold = true;
    title.align = Qt::AlignCenter;
    t.ensureBand(BandType::ReportTitle, 14).objects << title;
    t.ensureBand(BandType::ColumnHeader, 7);
    t.ensureBand(BandType::MasterData, 6);
    ReportObject page;
    page.text = QStringLiteral("第[PAGE#]页");
    page.rect = QRectF(0, 1, w, 6);
    page.align = Qt::AlignCenter;
    page.fontSize = 9;
    t.ensureBand(BandType::PageFooter, 8).objects << page;
    return t;
}

// Replaces the hook; an opener that tests false leaves OpenDesigner using the built-in dialog.
void SetDesignerOpener(DesignerOpener o)
{
    opener() = std::move(o);
}

// An installed opener takes over completely. Otherwise an existing file is loaded, and on a load
// error a message is shown and nothing opens. A missing file is announced and a new template named
// after the file's base name is started; it is written only when the user saves. The dialog runs
// modally.
void OpenDesigner(const QString& path, const ReportContext& preview, QWidget* parent)
{
    if (opener()) {
        opener()(path, preview, parent);
        return;
    }
    ReportTemplate t;
    if (QFileInfo::exists(path)) {
        try {
            t = LoadTemplate(path);
        } catch (const TemplateError& e) {
            dialogs().message(parent, QStringLiteral("错误"), e.message(), MsgIcon::Error);
            return;
        }
    } else {
        dialogs().message(parent, HintCaption,
                          QStringLiteral("打印格式文件“%1”不存在，将新建该打印格式。").arg(path), MsgIcon::Information);
        t = NewTemplate(QFileInfo(path).completeBaseName());
    }
    ReportDesigner designer(path, t, preview, parent);
    designer.exec();
}

ReportDesigner::ReportDesigner(const QString& path, const ReportTemplate& t, const ReportContext& preview, QWidget* parent)
    : QDialog(parent), path_(path), preview_(preview)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 720);
    buildUi();
    loadTemplate(t);
    // Runs last so the window title is set and the dialog starts out unmodified.
    setModified(false);
}

ReportDesigner::~ReportDesigner()
{
    // Items call back into the window while the scene is torn down; empty it first.
    disconnect(scene_, nullptr, this, nullptr);
    scene_->clear();
}

// Builds the toolbar, the canvas and the side panel, and wires every panel control to
// applyProperties, applyBand or applyPage, each of which rereads all the controls of its group.
void ReportDesigner::buildUi()
{
    auto* bar = new QHBoxLayout;
    auto tool = [this, bar](const QString& name, const QString& text) { return MakeToolButton(this, name, text, bar); };
    auto* saveBtn = tool(QStringLiteral("DesignerSave"), QStringLiteral("保存"));
    auto* previewBtn = tool(QStringLiteral("DesignerPreview"), QStringLiteral("预览"));
    auto* textBtn = tool(QStringLiteral("AddText"), QStringLiteral("文本"));
    auto* lineBtn = tool(QStringLiteral("AddLine"), QStringLiteral("线条"));
    auto* rectBtn = tool(QStringLiteral("AddRect"), QStringLiteral("矩形"));
    auto* picBtn = tool(QStringLiteral("AddPicture"), QStringLiteral("图片"));
    auto* barBtn = tool(QStringLiteral("AddBarcode"), QStringLiteral("条码"));
    auto* bandBtn = tool(QStringLiteral("AddBand"), QStringLiteral("添加区域"));
    auto* delBtn = tool(QStringLiteral("DeleteSelected"), QStringLiteral("删除"));
    bar->addStretch();
    auto* closeBtn = tool(QStringLiteral("DesignerClose"), QStringLiteral("退出"));

    auto* bandMenu = new QMenu(bandBtn);
    // Each menu entry adds a band of that type, or returns the existing one since each type
    // appears only once, and selects it.
    for (BandType type : AllBandTypes())
        bandMenu->addAction(BandTypeCaption(type), this, [this, type] { select(addBand(type)); });
    bandBtn->setMenu(bandMenu);
    bandBtn->setPopupMode(QToolButton::InstantPopup);

    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("DesignerView"));
    view_->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    // The event filter lets Ctrl+wheel zoom the view instead of scrolling it.
    view_->viewport()->installEventFilter(this);

    // Properties of the selected object.
    auto* props = new QWidget;
    auto* form = new QFormLayout(props);
    selectionLabel_ = new QLabel(props);
    selectionLabel_->setObjectName(QStringLiteral("SelectionLabel"));
    form->addRow(selectionLabel_);
    // All spin boxes show one decimal, which fits the 0.5 mm grid steps.
    auto spin = [props](const QString& name, double min, double max, double step) {
        auto* s = new QDoubleSpinBox(props);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setSingleStep(step);
        s->setDecimals(1);
        return s;
    };
    propText_ = new QPlainTextEdit(props);
    propText_->setObjectName(QStringLiteral("PropText"));
    propText_->setFixedHeight(60);
    form->addRow(QStringLiteral("内容"), propText_);
    propFont_ = new QFontComboBox(props);
    propFont_->setObjectName(QStringLiteral("PropFont"));
    propFont_->setEditable(true);
    form->addRow(QStringLiteral("字体"), propFont_);
    propSize_ = spin(QStringLiteral("PropSize"), 4, 72, 0.5);
    form->addRow(QStringLiteral("字号"), propSize_);
    auto* styleRow = new QHBoxLayout;
    propBold_ = new QCheckBox(QStringLiteral("粗体"), props);
    propBold_->setObjectName(QStringLiteral("PropBold"));
    propItalic_ = new QCheckBox(QStringLiteral("斜体"), props);
    propItalic_->setObjectName(QStringLiteral("PropItalic"));
    propUnderline_ = new QCheckBox(QStringLiteral("下划线"), props);
    propUnderline_->setObjectName(QStringLiteral("PropUnderline"));
    propWrap_ = new QCheckBox(QStringLiteral("换行"), props);
    propWrap_->setObjectName(QStringLiteral("PropWrap"));
    for (QCheckBox* c : {propBold_, propItalic_, propUnderline_, propWrap_})
        styleRow->addWidget(c);
    form->addRow(styleRow);
    propAlign_ = new QComboBox(props);
    propAlign_->setObjectName(QStringLiteral("PropAlign"));
    propAlign_->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    propAlign_->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    propAlign_->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    form->addRow(QStringLiteral("水平对齐"), propAlign_);
    propVAlign_ = new QComboBox(props);
    propVAlign_->setObjectName(QStringLiteral("PropVAlign"));
    propVAlign_->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    propVAlign_->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    propVAlign_->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    form->addRow(QStringLiteral("垂直对齐"), propVAlign_);
    propFormat_ = new QComboBox(props);
    propFormat_->setObjectName(QStringLiteral("PropFormat"));
    propFormat_->setEditable(true);
    // Suggested display formats; the box is editable, so any other format can be typed in.
    propFormat_->addItems({QString(), QStringLiteral("#0.00"), QStringLiteral("#,##0.00"), QStringLiteral("0"),
                           QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy年m月d日"), QStringLiteral("yyyy-mm-dd hh:nn")});
    form->addRow(QStringLiteral("格式"), propFormat_);
    auto* frameRow = new QHBoxLayout;
    // Index 0..3 runs left, top, right, bottom, the same order that applyProperties and
    // showProperties use for the frame sides.
    const QString sides[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    const QString names[4] = {QStringLiteral("PropFrameLeft"), QStringLiteral("PropFrameTop"), QStringLiteral("PropFrameRight"),
                              QStringLiteral("PropFrameBottom")};
    for (int i = 0; i < 4; ++i) {
        propFrame_[i] = new QCheckBox(sides[i], props);
        propFrame_[i]->setObjectName(names[i]);
        frameRow->addWidget(propFrame_[i]);
    }
    form->addRow(QStringLiteral("边框"), frameRow);
    propFrameWidth_ = spin(QStringLiteral("PropFrameWidth"), 0.1, 5, 0.1);
    form->addRow(QStringLiteral("线宽(毫米)"), propFrameWidth_);
    propX_ = spin(QStringLiteral("PropX"), 0, 1000, kGrid);
    propY_ = spin(QStringLiteral("PropY"), 0, 1000, kGrid);
    propW_ = spin(QStringLiteral("PropW"), 0, 1000, kGrid);
    propH_ = spin(QStringLiteral("PropH"), 0, 1000, kGrid);
    form->addRow(QStringLiteral("左(毫米)"), propX_);
    form->addRow(QStringLiteral("上(毫米)"), propY_);
    form->addRow(QStringLiteral("宽(毫米)"), propW_);
    form->addRow(QStringLiteral("高(毫米)"), propH_);
    propBarcode_ = new QComboBox(props);
    propBarcode_->setObjectName(QStringLiteral("PropBarcode"));
    propBarcode_->addItems(BarcodeTypes());
    form->addRow(QStringLiteral("条码类型"), propBarcode_);

    auto* bandBox = new QGroupBox(QStringLiteral("区域"));
    auto* bandForm = new QFormLayout(bandBox);
    bandHeight_ = spin(QStringLiteral("BandHeight"), 1, 500, kGrid);
    bandFirstPage_ = new QCheckBox(QStringLiteral("第一页也打印"), bandBox);
    bandFirstPage_->setObjectName(QStringLiteral("BandFirstPage"));
    bandForm->addRow(QStringLiteral("高度(毫米)"), bandHeight_);
    bandForm->addRow(bandFirstPage_);
    bandStretch_ = new QCheckBox(QStringLiteral("随内容伸展（折行文本）"), bandBox);
    bandStretch_->setObjectName(QStringLiteral("BandStretch"));
    bandForm->addRow(bandStretch_);

    auto* pageBox = new QGroupBox(QStringLiteral("页面"));
    auto* pageForm = new QFormLayout(pageBox);
    pagePaper_ = new QComboBox(pageBox);
    pagePaper_->setObjectName(QStringLiteral("PagePaper"));
    pagePaper_->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"), QStringLiteral("B5"),
                          QStringLiteral("Letter"), QStringLiteral("Custom")});
    pageLandscape_ = new QCheckBox(QStringLiteral("横向"), pageBox);
    pageLandscape_->setObjectName(QStringLiteral("PageLandscape"));
    pageForm->addRow(QStringLiteral("纸张"), pagePaper_);
    pageForm->addRow(pageLandscape_);
    // pageSize_[0] is the width and pageSize_[1] the height; pageMargin_ runs left, top, right,
    // bottom.
    const QString sizeNames[2] = {QStringLiteral("PageWidth"), QStringLiteral("PageHeight")};
    const QString sizeLabels[2] = {QStringLiteral("纸宽(毫米)"), QStringLiteral("纸高(毫米)")};
    for (int i = 0; i < 2; ++i) {
        pageSize_[i] = spin(sizeNames[i], 20, 2000, 1);
        pageForm->addRow(sizeLabels[i], pageSize_[i]);
    }
    const QString marginNames[4] = {QStringLiteral("PageMarginLeft"), QStringLiteral("PageMarginTop"),
                                    QStringLiteral("PageMarginRight"), QStringLiteral("PageMarginBottom")};
    const QString marginLabels[4] = {QStringLiteral("左边距"), QStringLiteral("上边距"), QStringLiteral("右边距"), QStringLiteral("下边距")};
    for (int i = 0; i < 4; ++i) {
        pageMargin_[i] = spin(marginNames[i], 0, 100, 0.5);
        pageForm->addRow(marginLabels[i], pageMargin_[i]);
    }

    fields_ = new QListWidget;
    fields_->setObjectName(QStringLiteral("FieldList"));
    fields_->setToolTip(QStringLiteral("双击把字段放进选中的文本或区域"));

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(props);
    sideLayout->addWidget(bandBox);
    sideLayout->addWidget(pageBox);
    sideLayout->addWidget(new QLabel(QStringLiteral("数据字段与变量")));
    sideLayout->addWidget(fields_, 1);
    auto* sideScroll = new QScrollArea;
    sideScroll->setWidget(side);
    sideScroll->setWidgetResizable(true);
    sideScroll->setMinimumWidth(300);

    auto* split = new QSplitter(this);
    split->addWidget(view_);
    split->addWidget(sideScroll);
    split->setStretchFactor(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(saveBtn, &QToolButton::clicked, this, &ReportDesigner::save);
    connect(previewBtn, &QToolButton::clicked, this, &ReportDesigner::previewReport);
    connect(textBtn, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Text); });
    connect(lineBtn, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(rectBtn, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Rect); });
    connect(picBtn, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Picture); });
    connect(barBtn, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Barcode); });
    connect(delBtn, &QToolButton::clicked, this, &ReportDesigner::deleteSelected);
    connect(closeBtn, &QToolButton::clicked, this, &QDialog::close);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &ReportDesigner::selectionChanged);
    // Double-clicking an entry inserts its text, as listed, into the selected text object or into
    // a new one.
    connect(fields_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { insertField(i->text()); });

    // Every object control applies its change to the selected object at once; applyProperties
    // ignores these signals while showProperties is filling the panel.
    auto apply = [this] { applyProperties(); };
    connect(propText_, &QPlainTextEdit::textChanged, this, apply);
    connect(propFont_, &QFontComboBox::currentTextChanged, this, apply);
    connect(propFormat_, &QComboBox::currentTextChanged, this, apply);
    for (QDoubleSpinBox* s : {propSize_, propFrameWidth_, propX_, propY_, propW_, propH_})
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
    for (QCheckBox* c : {propBold_, propItalic_, propUnderline_, propWrap_, propFrame_[0], propFrame_[1], propFrame_[2],
                         propFrame_[3]})
        connect(c, &QCheckBox::toggled, this, apply);
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, [this] { applyBand(); });
    connect(bandFirstPage_, &QCheckBox::toggled, this, [this] { applyBand(); });
    connect(bandStretch_, &QCheckBox::toggled, this, [this] { applyBand(); });
    for (QComboBox* c : {propAlign_, propVAlign_, propBarcode_})
        connect(c, &QComboBox::currentIndexChanged, this, apply);
    auto page = [this] { applyPage(); };
    connect(pagePaper_, &QComboBox::currentTextChanged, this, page);
    connect(pageLandscape_, &QCheckBox::toggled, this, page);
    for (QDoubleSpinBox* s : {pageSize_[0], pageSize_[1], pageMargin_[0], pageMargin_[1], pageMargin_[2], pageMargin_[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, page);
}

void ReportDesigner::loadTemplate(const ReportTemplate& t)
{
    // updating_ stays set while the page controls are filled, so applyPage does not run for each
    // value. A template that lists a band type twice keeps only its first band of that type.
    updating_ = true;
    page_ = t.page;
    name_ = t.name;
    for (const Band& b : t.bands) {
        if (bandItem(b.type))
            continue;
        auto* band = new BandItem(this, b, page_.contentWidth());
        scene_->addItem(band);
        bands_ << band;
        for (const ReportObject& o : b.objects)
            (new ObjectItem(this, o))->setParentItem(band);
    }
    pagePaper_->setCurrentText(page_.paper);
    pageLandscape_->setChecked(page_.landscape);
    pageSize_[0]->setValue(page_.width);
    pageSize_[1]->setValue(page_.height);
    pageMargin_[0]->setValue(page_.marginLeft);
    pageMargin_[1]->setValue(page_.marginTop);
    pageMargin_[2]->setValue(page_.marginRight);
    pageMargin_[3]->setValue(page_.marginBottom);
    updating_ = false;
    relayout();
    fillFieldList();
    showProperties();
}

// Sorts the bands into band order and stacks them top to bottom with 6 units between them, each as
// wide as the page's content. The scene rect adds the gutter on the left and a margin all around,
// and is at least 100 units high.
void ReportDesigner::relayout()
{
    std::sort(bands_.begin(), bands_.end(), [](BandItem* a, BandItem* b) { return bandOrder(a->bandType()) < bandOrder(b->bandType()); });
    double y = 0;
    for (BandItem* b : bands_) {
        b->setWidthMm(page_.contentWidth());
        b->setPos(0, y);
        y += b->heightMm() * scale() + 6;
    }
    scene_->setSceneRect(QRectF(-kGutter - 10, -10, page_.contentWidth() * scale() + kGutter + 30, qMax(100.0, y + 20)));
}

// Lists entries in this order: master fields as [name], other data sets' fields as [set.name],
// variables, the built-in page, date, time and line tokens, and a [SUM(...)] for each numeric
// master field.
void ReportDesigner::fillFieldList()
{
    fields_->clear();
    QStringList entries;
    if (const DataSetPtr m = preview_.master())
        for (const QString& f : m->fieldNames())
            entries << QStringLiteral("[%1]").arg(f);
    for (const QString& set : preview_.dataSetNames()) {
        const DataSetPtr ds = preview_.dataSet(set);
        // The master may also be listed among the data sets; it is skipped there so its fields
        // appear only once, without a prefix.
        if (!ds || ds == preview_.master())
            continue;
        for (const QString& f : ds->fieldNames())
            entries << QStringLiteral("[%1.%2]").arg(set, f);
    }
    for (auto it = preview_.variables().constBegin(); it != preview_.variables().constEnd(); ++it)
        entries << QStringLiteral("[%1]").arg(it.key());
    entries << QStringLiteral("[PAGE#]") << QStringLiteral("[TOTALPAGES]") << QStringLiteral("[DATE]") << QStringLiteral("[TIME]")
            << QStringLiteral("[LINE#]");
    if (const DataSetPtr m = preview_.master())
        for (const ReportField& f : m->fields())
            if (f.type == FieldType::Float || f.type == FieldType::Integer)
                entries << QStringLiteral("[SUM(%1)]").arg(f.name);
    fields_->addItems(entries);
}

ReportTemplate ReportDesigner::currentTemplate() const
{
    // Bands come out in bands_ order, which relayout keeps sorted. Only object children are read,
    // so any other child item is ignored.
    ReportTemplate t;
    t.name = name_;
    t.page = page_;
    QList<BandItem*> ordered = bands_;
    for (BandItem* b : ordered) {
        Band band;
        band.type = b->bandType();
        band.height = b->heightMm();
        band.printOnFirstPage = b->printOnFirstPage();
        band.stretch = b->stretches();
        // Objects in the order they were added (child order), as the file keeps them.
        for (QGraphicsItem* child : b->childItems())
            if (child->type() == kObjectItemType)
                band.objects << static_cast<ObjectItem*>(child)->object();
        t.bands << band;
    }
    return t;
}

// Returns all objects band by band in bands_ order, then in child order; selectObject indexes into
// this list.
QList<ObjectItem*> ReportDesigner::objectItems() const
{
    QList<ObjectItem*> out;
    for (BandItem* b : bands_)
        for (QGraphicsItem* child : b->childItems())
            if (child->type() == kObjectItemType)
                out << static_cast<ObjectItem*>(child);
    return out;
}

// Returns the first selected object, if any; when a rubber band selects several, the others are
// ignored.
ObjectItem* ReportDesigner::selectedObject() const
{
    for (QGraphicsItem* i : scene_->selectedItems())
        if (i->type() == kObjectItemType)
            return static_cast<ObjectItem*>(i);
    return nullptr;
}

// A selected band wins; otherwise the band of the selected object is used, so the band settings
// stay shown while an object is selected.
BandItem* ReportDesigner::selectedBand() const
{
    for (QGraphicsItem* i : scene_->selectedItems())
        if (i->type() == kBandItemType)
            return static_cast<BandItem*>(i);
    if (ObjectItem* o = selectedObject())
        return o->band();
    return nullptr;
}

BandItem* ReportDesigner::bandItem(BandType type) const
{
    for (BandItem* b : bands_)
        if (b->bandType() == type)
            return b;
    return nullptr;
}

// Decides where new objects go: the selected band, else the master-data band, else the first band,
// else none.
BandItem* ReportDesigner::targetBand() const
{
    if (BandItem* b = selectedBand())
        return b;
    if (BandItem* b = bandItem(BandType::MasterData))
        return b;
    return bands_.isEmpty() ? nullptr : bands_.first();
}

// Keeps a single selection: it clears the rest, then scrolls the view so the item is visible.
void ReportDesigner::select(QGraphicsItem* item)
{
    scene_->clearSelection();
    if (item) {
        item->setSelected(true);
        view_->ensureVisible(item);
    }
}

void ReportDesigner::selectObject(int index)
{
    const QList<ObjectItem*> items = objectItems();
    // An out-of-range index clears the selection.
    select(index >= 0 && index < items.size() ? items[index] : nullptr);
}

void ReportDesigner::selectBand(BandType type)
{
    select(bandItem(type));
}

void ReportDesigner::moveSelected(double dxMm, double dyMm)
{
    ObjectItem* item = selectedObject();
    if (!item)
        return;
    // The move goes through setPos, so itemChange snaps it to the grid; dropped may then move the
    // object into a neighbouring band, and it clamps the object.
    item->setPos(item->pos() + QPointF(dxMm, dyMm) * scale());
    dropped(item);
}

// Called at every resize step, so the panel's size fields follow the mouse.
void ReportDesigner::objectChanged(ObjectItem*)
{
    setModified(true);
    showProperties();
}

void ReportDesigner::dropped(ObjectItem* item)
{
    // Dropped over another band: the object moves into it, where it was let go.
    const QPointF center = item->mapToScene(QPointF(item->box().width(), item->box().height()) * scale() / 2);
    // The centre is compared with each other band's page area, extended 6 units down to cover the
    // gap relayout leaves, so a centre in the gap belongs to the band above. Reparenting keeps the
    // scene position by mapping it into the new band.
    for (BandItem* b : bands_) {
        const QRectF area = b->mapRectToScene(b->pageRect()).adjusted(0, 0, 0, 6);
        if (b != item->band() && center.y() >= area.top() && center.y() < area.bottom()) {
            const QPointF at = item->scenePos();
            item->setParentItem(b);
            item->setPos(b->mapFromScene(at));
            break;
        }
    }
    // Clamping happens whether or not the band changed, so a drag past the edges of the last band
    // is pulled back inside.
    item->clampToBand();
    setModified(true);
    showProperties();
}

// Adds an object of the given kind with default sizes, its height capped at the band's height, and
// selects it. With no band at all, a master-data band is made first. A line starts flat, across
// the whole content width.
ObjectItem* ReportDesigner::addObject(ObjectKind kind)
{
    BandItem* band = targetBand();
    if (!band)
        band = addBand(BandType::MasterData);
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ObjectKind::Text:
        o.text = QStringLiteral("文本");
        o.rect = QRectF(0, 0, 30, qMin(6.0, band->heightMm()));
        break;
    case ObjectKind::Line:
        o.rect = QRectF(QPointF(0, 0), QPointF(page_.contentWidth(), 0));
        break;
    case ObjectKind::Rect:
        o.rect = QRectF(0, 0, 40, qMin(10.0, band->heightMm()));
        break;
    case ObjectKind::Picture:
        o.rect = QRectF(0, 0, 20, qMin(20.0, band->heightMm()));
        o.text = QStringLiteral("log.jpg");
        break;
    case ObjectKind::Barcode:
        o.rect = QRectF(0, 0, 40, qMin(15.0, band->heightMm()));
        o.text = QStringLiteral("[TXM]");
        break;
    }
    auto* item = new ObjectItem(this, o);
    item->setParentItem(band);
    // Clamping after parenting keeps a default object inside a narrow or low band.
    item->clampToBand();
    select(item);
    setModified(true);
    return item;
}

// Keeps one band per type: an existing band of that type is returned unchanged. New bands are 14
// mm high for a report title and 8 mm otherwise.
BandItem* ReportDesigner::addBand(BandType type)
{
    if (BandItem* b = bandItem(type))
        return b;
    Band band;
    band.type = type;
    band.height = type == BandType::ReportTitle ? 14 : 8;
    auto* item = new BandItem(this, band, page_.contentWidth());
    scene_->addItem(item);
    bands_ << item;
    relayout();
    setModified(true);
    return item;
}

void ReportDesigner::deleteSelected()
{
    // A selected object is deleted in preference to a band. A deleted band takes its objects with
    // it as child items, and it is removed from bands_ first so no list keeps a pointer to it.
    if (ObjectItem* o = selectedObject()) {
        delete o;
    } else if (BandItem* b = selectedBand()) {
        bands_.removeAll(b);
        delete b;
        relayout();
    } else {
        return;
    }
    setModified(true);
    showProperties();
}

void ReportDesigner::insertField(const QString& text)
{
    // Appends to a selected text object; otherwise a new text object holding only the field is
    // added, and addObject has already marked the change.
    if (ObjectItem* o = selectedObject(); o && o->object().kind == ObjectKind::Text) {
        o->object().text += text;
        o->update();
        setModified(true);
        showProperties();
        return;
    }
    ObjectItem* item = addObject(ObjectKind::Text);
    item->object().text = text;
    item->update();
    showProperties();
}

void ReportDesigner::selectionChanged()
{
    showProperties();
}

void ReportDesigner::showProperties()
{
    // Fills the panel from the selection with updating_ set, so the controls' change signals do
    // nothing. Object controls are enabled only while an object is selected, print-on-first-page
    // only for page header and footer bands, and stretch only for the master-data band.
    updating_ = true;
    ObjectItem* item = selectedObject();
    BandItem* band = selectedBand();
    const bool has = item != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{propText_, propFont_, propSize_, propBold_, propItalic_, propUnderline_,
                                                     propWrap_, propAlign_, propVAlign_, propFormat_, propFrame_[0], propFrame_[1],
                                                     propFrame_[2], propFrame_[3], propFrameWidth_, propX_, propY_, propW_, propH_,
                                                     propBarcode_})
        w->setEnabled(has);
    bandHeight_->setEnabled(band != nullptr);
    bandFirstPage_->setEnabled(band && (band->bandType() == BandType::PageHeader || band->bandType() == BandType::PageFooter));
    bandStretch_->setEnabled(band && band->bandType() == BandType::MasterData);
    if (band) {
        bandHeight_->setValue(band->heightMm());
        bandFirstPage_->setChecked(band->printOnFirstPage());
        bandStretch_->setChecked(band->stretches());
    }
    if (has) {
        const ReportObject& o = item->object();
        selectionLabel_->setText(QStringLiteral("%1：%2").arg(BandTypeCaption(item->band()->bandType()),
                                                             o.kind == ObjectKind::Text ? QStringLiteral("文本")
                                                             : o.kind == ObjectKind::Line ? QStringLiteral("线条")
                                                             : o.kind == ObjectKind::Rect ? QStringLiteral("矩形")
                                                             : o.kind == ObjectKind::Picture ? QStringLiteral("图片")
                                                                                               : QStringLiteral("条码")));
        // Text is set only when it differs, so unchanged text keeps its cursor and undo history.
        if (propText_->toPlainText() != o.text)
            propText_->setPlainText(o.text);
        propFont_->setCurrentText(o.fontFamily);
        propSize_->setValue(o.fontSize);
        propBold_->setChecked(o.bold);
        propItalic_->setChecked(o.italic);
        propUnderline_->setChecked(o.underline);
        propWrap_->setChecked(o.wordWrap);
        // The alignment is split back into its horizontal and vertical parts to find the matching
        // entries; a value with no entry leaves the box with no selection (index -1).
        propAlign_->setCurrentIndex(propAlign_->findData(int(o.align & Qt::AlignHorizontal_Mask)));
        propVAlign_->setCurrentIndex(propVAlign_->findData(int(o.align & Qt::AlignVertical_Mask)));
        propFormat_->setCurrentText(o.format);
        propFrame_[0]->setChecked(o.frame.left);
        propFrame_[1]->setChecked(o.frame.top);
        propFrame_[2]->setChecked(o.frame.right);
        propFrame_[3]->setChecked(o.frame.bottom);
        // The single width control means the stroke width for lines and rectangles and the frame
        // width for other kinds; applyProperties splits it the same way.
        propFrameWidth_->setValue(o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect ? o.lineWidth : o.frame.width);
        const QRectF b = item->box();
        propX_->setValue(b.x());
        propY_->setValue(b.y());
        propW_->setValue(b.width());
        propH_->setValue(b.height());
        propBarcode_->setCurrentText(o.barcodeType);
    } else {
        selectionLabel_->setText(band ? BandTypeCaption(band->bandType()) : QStringLiteral("（未选中）"));
    }
    updating_ = false;
}

void ReportDesigner::applyProperties()
{
    // Copies every object control back into the selected object, then moves and resizes it to the
    // X/Y/W/H values, which also redraws it.
    if (updating_)
        return;
    ObjectItem* item = selectedObject();
    if (!item)
        return;
    ReportObject& o = item->object();
    o.text = propText_->toPlainText();
    o.fontFamily = propFont_->currentText();
    o.fontSize = propSize_->value();
    o.bold = propBold_->isChecked();
    o.italic = propItalic_->isChecked();
    o.underline = propUnderline_->isChecked();
    o.wordWrap = propWrap_->isChecked();
    o.align = Qt::Alignment(propAlign_->currentData().toInt() | propVAlign_->currentData().toInt());
    o.format = propFormat_->currentText();
    o.frame.left = propFrame_[0]->isChecked();
    o.frame.top = propFrame_[1]->isChecked();
    o.frame.right = propFrame_[2]->isChecked();
    o.frame.bottom = propFrame_[3]->isChecked();
    if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect)
        o.lineWidth = propFrameWidth_->value();
    else
        o.frame.width = propFrameWidth_->value();
    o.barcodeType = propBarcode_->currentText();
    item->setBox(QRectF(propX_->value(), propY_->value(), propW_->value(), propH_->value()));
    item->update();
    setModified(true);
}

void ReportDesigner::applyBand()
{
    if (updating_)
        return;
    // Writes the height and both flags to the selected band, or to the band of the selected
    // object, and then restacks the bands.
    BandItem* band = selectedBand();
    if (!band)
        return;
    band->setHeightMm(bandHeight_->value());
    band->setPrintOnFirstPage(bandFirstPage_->isChecked());
    band->setStretches(bandStretch_->isChecked());
    // Objects stay inside a band made lower.
    for (QGraphicsItem* child : band->childItems())
        if (child->type() == kObjectItemType)
            static_cast<ObjectItem*>(child)->clampToBand();
    relayout();
    setModified(true);
}

void ReportDesigner::applyPage()
{
    if (updating_)
        return;
    // When setPaper accepts the paper name, it supplies the size, which is copied into the size
    // boxes under updating_ so this method does not run again for them. Otherwise the page becomes
    // Custom and takes its size from the boxes.
    const QString paper = pagePaper_->currentText();
    if (!page_.setPaper(paper)) {
        page_.paper = QStringLiteral("Custom");
        page_.width = pageSize_[0]->value();
        page_.height = pageSize_[1]->value();
    } else {
        updating_ = true;
        pageSize_[0]->setValue(page_.width);
        pageSize_[1]->setValue(page_.height);
        updating_ = false;
    }
    page_.landscape = pageLandscape_->isChecked();
    page_.marginLeft = pageMargin_[0]->value();
    page_.marginTop = pageMargin_[1]->value();
    page_.marginRight = pageMargin_[2]->value();
    page_.marginBottom = pageMargin_[3]->value();
    // relayout resizes every band to the new content width.
    relayout();
    setModified(true);
}

void ReportDesigner::setModified(bool modified)
{
    modified_ = modified;
    // The title shows the file name, with a trailing star while there are unsaved changes.
    setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(QFileInfo(path_).fileName(), modified ? QStringLiteral(" *") : QString()));
}

// Returns whether the save worked, so the close confirmation can cancel the close when it fails.
bool ReportDesigner::save()
{
    try {
        SaveTemplate(currentTemplate(), path_);
    } catch (const TemplateError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
        return false;
    }
    setModified(false);
    return true;
}

void ReportDesigner::previewReport()
{
    // Previews the template as currently edited, saved or not. Unknown field names only raise a
    // warning; the layout still goes ahead, and those fields print empty.
    const ReportTemplate t = currentTemplate();
    // Without data to design against there is nothing to compare the names with.
    if (preview_.master() || !preview_.dataSetNames().isEmpty()) {
        const QStringList unknown = UnknownNames(t, preview_);
        if (!unknown.isEmpty())
            dialogs().message(this, HintCaption,
                              QStringLiteral("以下字段在数据中不存在，将打印为空：") + unknown.join(QStringLiteral("、")),
                              MsgIcon::Warning);
    }
    ReportDocument doc = LayoutReport(t, preview_);
    // A template without a title is previewed under the file's base name.
    if (doc.title.isEmpty())
        doc.title = QFileInfo(path_).completeBaseName();
    ReportOutput::instance().preview(doc, QStringLiteral("预览 - ") + QFileInfo(path_).fileName(), this);
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    // With unsaved changes, the close goes ahead only when ConfirmCloseUnsaved returns true;
    // save() is its save callback.
    if (modified_ && !ConfirmCloseUnsaved(this, [this] { return save(); })) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {  // Ctrl+wheel zooms the canvas
            // Each notch multiplies the zoom by 1.25 or 0.8 as long as the result stays within
            // 0.25..4: from 3.2, zooming in reaches 4.0, and from 4.0 it is refused. The wheel
            // event is consumed either way, so the view does not scroll.
            const double f = wheel->angleDelta().y() > 0 ? 1.25 : 0.8;
            const double now = view_->transform().m11();
            if (now * f >= 0.25 && now * f <= 4)
                view_->scale(f, f);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportDesigner::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close(), so closeEvent can ask about unsaved changes before the dialog
    // goes away.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Delete and the arrow keys act on the canvas only while the view has focus, so they still
    // edit text in the side panel.
    if (event->key() == Qt::Key_Delete && view_->hasFocus()) {
        deleteSelected();
        return;
    }
    if (view_->hasFocus() && selectedObject()) {
        // Arrow keys move by the 0.5 mm grid, or by 5 mm with Shift.
        const double step = (event->modifiers() & Qt::ShiftModifier) ? 5 : kGrid;
        switch (event->key()) {
        case Qt::Key_Left: moveSelected(-step, 0); return;
        case Qt::Key_Right: moveSelected(step, 0); return;
        case Qt::Key_Up: moveSelected(0, -step); return;
        case Qt::Key_Down: moveSelected(0, step); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zq::report
