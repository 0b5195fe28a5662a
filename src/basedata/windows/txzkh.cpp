/*
 * Sets up the customer picker over bm_kh, searchable by code, name, JP and phone. It shows code,
 * name, sex, phone, unit, address, remaining points and the note, and keeps the other fields as
 * hidden columns. Each time it is shown, it reloads and applies searchText_ once.
 */
#include "windows/txzkh.h"

#include "windows/code_tables.h"
#include "windows/shared_dialogs.h"

#include <QLineEdit>

namespace zq {

namespace {

MasterDataConfig customerPickerConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("Txzkh"), QStringLiteral("客户选择"), QStringLiteral("bm_kh"),
                                         MasterWriteMode::Cached, NavigatorButtons::None);
    c.dirtyOn = DirtyNever;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("DH")};
    c.fixedSize = QSize(708, 465);
    // Makes an untitled column for the field and hides it, so the field is still among the columns
    // but is not shown.
    auto hidden = [](const char* field) {
        MasterColumn col = TitledColumn(QString::fromLatin1(field), QString());
        col.hidden = true;
        return col;
    };
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("姓名")),
                 hidden("LJ"),
                 TitledColumn(QStringLiteral("XB"), QStringLiteral("性别")),
                 TitledColumn(QStringLiteral("DH"), QStringLiteral("电话")),
                 hidden("QQ"),
                 hidden("SR"),
                 hidden("SRBAK"),
                 TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
                 TitledColumn(QStringLiteral("DZ"), QStringLiteral("地址")),
                 hidden("JG"),
                 hidden("ZJF"),
                 hidden("DXJF"),
                 TitledColumn(QStringLiteral("SYJF"), QStringLiteral("剩余积分")),
                 hidden("LJXF"),
                 hidden("ZHYE"),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注"))};
    return c;
}

}  // namespace

Txzkh::Txzkh(QWidget* parent) : PickerForm(customerPickerConfig(), PickerKind::Customer, PartnerPickerKeys(), parent)
{
    grid()->setReadOnly(true);
    CentreOnScreen(this);
}

void Txzkh::pickerShown()
{
    setDirty(false);
    reload();
    // The list starts filtered by the caller's search, or whole.
    if (QLineEdit* filter = filterBox()) {
        filter->setText(searchText_);
        Edit1Change(searchText_);
    }
    // The search is used once, so the next showing starts with the whole list unless the caller
    // sets the search again.
    searchText_.clear();
    grid()->view()->setFocus();
}

}  // namespace zq
