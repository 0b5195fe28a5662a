/*
 * A stay-on-top list that shows the rows of a caller's parameterised query in a read-only grid.
 * Its PickerChooser turns a double click, + or Enter on a row into a choice sent through the
 * picker table for the window's kind. setQuery opens the record set, then applies titles and money
 * formats to the fields it returned.
 */
#include "windows/match_list_window.h"

#include "data_module.h"
#include "ui/data_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

MatchListWindow::MatchListWindow(const QString& windowClass, PickerKind kind, QHash<QString, QString> titles,
                                 QStringList columns, QStringList numbers, QWidget* parent)
    : QWidget(parent), titles_(std::move(titles)), columns_(std::move(columns)), numbers_(std::move(numbers))
{
    setObjectName(windowClass);
    setWindowTitle(QStringLiteral("商品选择"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    resize(760, 360);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("双击或输入+ 可以直接选择商品"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The exit button is not default and takes no focus, so Enter stays with the grid, where the
    // chooser turns it into a choice.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    top->addWidget(Label1, 1);
    top->addWidget(BitBtn1);
    layout->addLayout(top);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setReadOnly(true);
    if (!columns_.isEmpty())
        grid_->setColumns(columns_);
    // The grid is bound to rs_ before any query; each setQuery refills the same record set.
    grid_->setRecordSet(&rs_);
    layout->addWidget(grid_, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

    PickerKeys keys;
    keys.plusChooses = true;
    keys.enterChooses = true;
    // The chooser is parented to this window, so it lives as long as the window does.
    chooser_ = new PickerChooser(this, grid_, kind, keys);
}

void MatchListWindow::setQuery(const QString& sql, const QVariantList& params)
{
    try {
        rs_.openQuery(db(), sql, params);
    } catch (const DbError&) {
        // A failing statement closes the set instead of propagating the error, so the list is left
        // empty.
        rs_.close();
    }
    for (const QString& field : rs_.fieldNames()) {
        // Titles are keyed by upper-case field name and number fields are matched without regard
        // to case, so the query may spell its fields in any case.
        const auto title = titles_.constFind(field.toUpper());
        if (title != titles_.constEnd())
            grid_->setColumnTitle(field, title.value());
        if (numbers_.contains(field, Qt::CaseInsensitive))
            grid_->setNumberFormat(field, MoneyNumberFormat);
    }
    // With a current first row, + or Enter picks the first match at once. An empty result leaves
    // no current row, and a choice then does nothing.
    if (rs_.rowCount() > 0)
        rs_.first();
    grid_->view()->setFocus();
}

}  // namespace zq
