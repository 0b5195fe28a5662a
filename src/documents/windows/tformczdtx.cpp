#include "windows/tformczdtx.h"

#include "data_module.h"
#include "db/recordset.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zq {

namespace {

QPointer<TFormCZDTX> openList;

// The list's columns with their titles; the money columns are REAL, the rest text.
const QList<std::pair<const char*, const char*>> Titles = {
    {"ID", "单号"},       {"RQ", "开单日期"},   {"KHMC", "客户姓名"}, {"ZJRQ", "租借日期"},
    {"GHRQ", "归还日期"}, {"YYSK", "预约收款"}, {"SS", "出租收款"},   {"QXSK", "归还收款"},
    {"BZ", "备注"},       {"YYSH", "预约审核"}, {"SH", "出租审核"},   {"QX", "归还审核"},
};

bool isMoney(const QString& field)
{
    return field == QLatin1String("YYSK") || field == QLatin1String("SS") || field == QLatin1String("QXSK");
}

}  // namespace

// A window of its own over its parent's, not one held above every window: that one
// hid the message boxes shown after it, which then took every key and click unseen.
TFormCZDTX::TFormCZDTX(QWidget* parent) : QWidget(parent, Qt::Window)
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

void TFormCZDTX::showBookings(const BookingQuery& query, const QList<QVariantMap>& rows)
{
    query_ = query;
    const QStringList& fields = BookingColumns();
    QStringList types;
    for (const QString& field : fields)
        types << (isMoney(field) ? QStringLiteral("REAL") : QStringLiteral("TEXT"));
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        QVariantList v;
        for (const QString& field : fields)
            v << row.value(field);
        values.push_back(v);
    }
    rows_->openRows(fields, types, std::move(values));
    for (const auto& [field, title] : Titles)
        grid_->setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    grid_->setColumns(fields);
    OpenDocumentNumberColumns(*grid_, {QStringLiteral("ID")});
    if (rows.isEmpty()) {
        // Closing deletes the window only later: the next check must make a new one
        // rather than show this one again just before it goes.
        if (openList == this)
            openList = nullptr;
        close();
    }
}

void TFormCZDTX::Button1Click()
{
    QList<QVariantMap> rows;
    try {
        rows = Bookings(db(), query_);
    } catch (const std::exception& e) {
        // A failed read is no empty list: the rows shown stay and the failure is said.
        TellReadFailure(this, QStringLiteral("预约记录"), e);
        return;
    }
    showBookings(query_, rows);
}

TFormCZDTX* ClashListWindow()
{
    return openList.data();
}

void ShowClashList(const BookingQuery& query, const QList<QVariantMap>& rows, QWidget* over)
{
    if (!openList)
        openList = new TFormCZDTX(over ? over->window() : nullptr);
    openList->show();
    openList->raise();
    openList->showBookings(query, rows);
}

}  // namespace zq
