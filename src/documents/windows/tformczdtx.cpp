#include "windows/tformczdtx.h"

#include "availability.h"
#include "data_module.h"
#include "db/recordset.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zq {

QString ClashGoodsCode;
QDate ClashDateFrom;
QDate ClashDateTo;
int ClashCount = 0;

namespace {

QPointer<TFormCZDTX> openList;

}  // namespace

TFormCZDTX::TFormCZDTX(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFormCZDTX"));
    setWindowTitle(QStringLiteral("商品已出租提示框"));
    setAttribute(Qt::WA_DeleteOnClose);
    rows_ = new RecordSet(this);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("汇总"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch();
    outer->addLayout(bar);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setRecordSet(rows_);
    grid_->setReadOnly(true);
    outer->addWidget(grid_, 1);
    resize(760, 300);
    connect(Button1, &QPushButton::clicked, this, &TFormCZDTX::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormCZDTX::~TFormCZDTX()
{
    delete grid_;
    grid_ = nullptr;
}

void TFormCZDTX::Button1Click()
{
    try {
        rows_->openQuery(db(), BookingSelect(),
                         {ClashGoodsCode, ClashDateFrom.toString(QStringLiteral("yyyy-MM-dd")),
                          ClashDateTo.toString(QStringLiteral("yyyy-MM-dd"))});
    } catch (const std::exception&) {
        rows_->close();
    }
    const QList<std::pair<const char*, const char*>> columns = {
        {"ID", "单号"},       {"RQ", "开单日期"},   {"KHMC", "客户姓名"}, {"ZJRQ", "租借日期"},
        {"GHRQ", "归还日期"}, {"YYSK", "预约收款"}, {"SS", "出租收款"},   {"QXSK", "归还收款"},
        {"BZ", "备注"},       {"YYSH", "预约审核"}, {"SH", "出租审核"},   {"QX", "归还审核"},
    };
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        grid_->setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    grid_->setColumns(fields);
    OpenDocumentNumberColumns(*grid_, {QStringLiteral("ID")});
    ClashCount = rows_->isOpen() ? rows_->rowCount() : 0;
    if (ClashCount == 0) {
        // Closing deletes the window only later: the next check must make a new one
        // rather than show this one again just before it goes.
        if (openList == this)
            openList = nullptr;
        close();
    }
}

TFormCZDTX* ClashListWindow()
{
    return openList.data();
}

int ShowClashList(const QString& goodsCode, const QDate& from, const QDate& to)
{
    ClashGoodsCode = goodsCode;
    ClashDateFrom = from;
    ClashDateTo = to;
    if (!openList)
        openList = new TFormCZDTX;
    openList->show();
    openList->raise();
    openList->Button1->click();
    return ClashCount;
}

}  // namespace zq
