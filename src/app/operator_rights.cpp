/*
 * Holds the main-menu layout that right codes are derived from, and reads and writes operators'
 * rights in bm_yg. A menu item's code comes from its group number and its position in MenuGroups,
 * so MenuRightCode, FindMenuItem and MenuRightsText all depend on that order. MenuItemAllowed then
 * tests a code against a QX column. Other rights are two-digit codes in QXQT. They are tested by
 * plain text search, either on text read afresh from the database or on the rights held since
 * login.
 */
#include "operator_rights.h"

#include "data_module.h"

namespace zq {

namespace {
const char* const Sep = "-";
}  // namespace

const std::vector<MenuGroupDef>& MenuGroups()
{
    // The order of the entries, separators and hidden items included, is the order of the stored
    // codes. Inserting or moving an entry changes the code of every entry after it in that group,
    // and so changes what operators' saved QX columns allow.
    static const std::vector<MenuGroupDef> groups = {
        {"xt", "系统维护",
         {{"XT_CSH", "初始化"},
          {"XT_RJSJ", "软件升级"},
          {"XT_ZTSJ", "账套升级"},
          {"N24", Sep},
          {"XT_ZTBF", "账套备份"},
          {"XT_ZTHF", "账套恢复"},
          {"XT_YSXF", "压缩修复"},
          {"XT_DRDC", "导入导出", true},
          {"XT_QXSZ", "权限设置"},
          {"XT_XTSZ", "系统设置"},
          {"N27", Sep},
          {"XT_MM", "修改密码"},
          {"XT_PB", "屏幕保护"}}},
        {"JC", "基础资料",
         {{"JC_GSXX", "公司信息"},
          {"JC_YG", "员工资料"},
          {"N16", Sep},
          {"JC_GHS", "供货商"},
          {"JC_KHJB", "会员级别"},
          {"JC_KH", "会员资料"},
          {"JC_SRTX", "生日婚期提醒"},
          {"N12", "收款方式"},
          {"N7", Sep},
          {"JC_SM", "色码资料"},
          {"JC_CM", "尺码资料"},
          {"N18", Sep},
          {"JC_SPLB", "商品类别"},
          {"JC_SP", "商品资料"},
          {"JC_JFSP", "积分商品"},
          {"N46", Sep},
          {"JC_SZXM", "收支项目资料"},
          {"JC_CZD", "充值单"},
          {"JC_DXJF", "兑现积分"}}},
        {"YW", "业务管理",
         {{"YW_RKD", "采购入库单"},
          {"YW_THD", "采购退货单"},
          {"N15", Sep},
          {"YW_CZGHD", "出租、归还单"},
          {"N3", "待清洗库存"},
          {"YW_XSD", "销售出库单"},
          {"YW_XTD", "销售退货单"},
          {"N60", Sep},
          {"YW_PDD", "盘点单"},
          {"N37", Sep},
          {"YW_SKD", "收款单"},
          {"YW_FKD", "付款单"},
          {"N43", Sep},
          {"YW_SRD", "其它收入单"},
          {"YW_ZCD", "费用支出单"},
          {"N11", Sep},
          {"POS1", "前台销售POS"},
          {"YW_DXQF", "短信群发"},
          {"YW_TMDY", "条码打印"}}},
        {"BB", "业务报表",
         {{"BB_KCMX", "库存明细"},
          {"N4", "出租情况汇总表"},
          {"BB_LR", "利润查询"},
          {"BB_RB", "现金日报", true},
          {"N1", "流水账报表"},
          {"N30", Sep},
          {"BB_RKDCX", "采购入库单查询"},
          {"BB_THDCX", "采购退货单查询"},
          {"BB_CZGHDCX", "出租、归还单查询"},
          {"BB_XSDCX", "销售出库单查询"},
          {"BB_XTDCX", "销售退货单查询"},
          {"BB_PDDCX", "盘点单查询"},
          {"BB_FKDCX", "付款单查询"},
          {"BB_SKDCX", "收款单查询"},
          {"BB_SRDCX", "其它收入单查询"},
          {"BB_ZCDCX", "费用支出单查询"},
          {"N32", Sep},
          {"BB_RKDMXCX", "采购入库明细"},
          {"BB_THDMXCX", "采购退货明细"},
          {"BB_CZGHDMXCX", "出租、归还明细"},
          {"BB_XSDMXCX", "销售出库明细"},
          {"BB_XTDMXCX", "销售退货明细"},
          {"BB_FKDMXCX", "付款明细"},
          {"BB_SKDMXCX", "收款明细"},
          {"BB_CZDCX", "充值单查询"},
          {"BB_DXJFCX", "兑现积分单查询"},
          {"N9", Sep},
          {"N2", "进销存汇总"},
          {"BB_XSYJCX", "销售出库单业绩汇总"},
          {"BB_XSPH", "销售排行"},
          {"BB_XQBJ", "有效期报警", true},
          {"BB_KHLS", "客户流失提醒"}}},
    };
    return groups;
}

const MenuGroupDef& HelpMenuGroup()
{
    static const MenuGroupDef help = {"BZ", "帮助", {{"BZ_SC", "操作手册"}, {"BZ_GY", "关于"}, {"BZ_TC", "退出"}}};
    return help;
}

QString MenuRightCode(int group, int position)
{
    // Example: group 3 and position 5 give "3" and "15", so "315"; position 0 gives "10". Every
    // group here has fewer than 90 items, so each code has three digits.
    return QString::number(group) + QString::number(position + 10);
}

bool FindMenuItem(const QString& name, int* group, int* position)
{
    const auto& groups = MenuGroups();
    for (int g = 0; g < int(groups.size()); ++g) {
        const auto& items = groups[g].items;
        for (int p = 0; p < int(items.size()); ++p) {
            // Names compare case-insensitively and the first match wins. The help group is not
            // searched, so its items give false.
            if (name.compare(QLatin1String(items[p].name), Qt::CaseInsensitive) == 0) {
                // Groups are reported from 1 to match MenuRightCode; positions are reported from
                // 0.
                if (group)
                    *group = g + 1;
                if (position)
                    *position = p;
                return true;
            }
        }
    }
    return false;
}

bool MenuItemAllowed(const QString& operatorCode, const QString& rightsColumn, const QString& code)
{
    if (operatorCode == AdministratorCode || rightsColumn.isEmpty())
        return true;
    // The trailing comma is part of the match, so the column "110,315," allows "315". The column
    // "null" allows nothing, because no code followed by a comma occurs in it.
    return rightsColumn.contains(code + QLatin1Char(','));
}

QString MenuRightsText(int group, const std::vector<bool>& ticked)
{
    QString text;
    for (int p = 0; p < int(ticked.size()); ++p) {
        if (ticked[p])
            text += MenuRightCode(group, p) + QLatin1Char(',');
    }
    // Returning "null" instead of an empty text matters, because MenuItemAllowed treats an empty
    // column as allowing every item.
    return text.isEmpty() ? QStringLiteral("null") : text;
}

const std::array<const char*, OtherRightCount>& OtherRightCaptions()
{
    static const std::array<const char*, OtherRightCount> captions = {
        "成本查看、管理权", "查看库存明细中库存金额", "单据反审核权", "清空商品资料权", "修改商品价格权",
        "修改积分权",       "销售单重复打印权",       "修改单号权",   "导出权"};
    return captions;
}

QString OtherRightsText(const std::array<bool, OtherRightCount>& granted)
{
    // The prefix is written even when nothing is granted, so the result is never empty. Example:
    // granted[1] and granted[8] give "QX-11,18,".
    QString text = QStringLiteral("QX-");
    for (int i = 0; i < OtherRightCount; ++i) {
        if (granted[i])
            text += QString::number(10 + i) + QLatin1Char(',');
    }
    return text;
}

bool RightInText(const QString& rightsText, const QString& code)
{
    // This is a plain substring search: "QX-11,18," grants "11" and "18". An empty code is refused
    // explicitly, since every text contains it.
    return !code.isEmpty() && rightsText.contains(code);
}

QString OperatorRightsText(Database& db, const QString& operatorCode)
{
    return db.scalar(QStringLiteral("SELECT QXQT FROM bm_yg WHERE BM = ?"), {operatorCode}).toString();
}

bool OperatorHasRight(Database& db, const QString& operatorCode, const QString& code)
{
    return RightInText(OperatorRightsText(db, operatorCode), code);
}

bool LoginHasRight(const QString& code)
{
    // Tests the text held in the login values rather than the database, so it sees the rights as
    // they were when that text was set.
    return RightInText(dm().login.LoginRights, code);
}

OperatorRow ReadOperatorRow(Database& db, const QString& code)
{
    OperatorRow row;
    Statement st = db.prepare(
        QStringLiteral("SELECT BM, MC, DLMC, QX1, QX2, QX3, QX4, QXQT FROM bm_yg WHERE BM = ?"));
    st.bind(1, code);
    if (!st.step())
        return row;
    row.found = true;
    row.BM = st.value(0).toString();
    row.MC = st.value(1).toString();
    row.DLMC = st.value(2).toString();
    // Values 3 to 6 are QX1 to QX4 in group order. A NULL column becomes empty text, which
    // MenuItemAllowed treats as allowing every item.
    for (int i = 0; i < 4; ++i)
        row.QX[i] = st.value(3 + i).toString();
    row.QXQT = st.value(7).toString();
    return row;
}

void SaveOperatorRights(Database& db, const QString& code, const std::array<QString, 4>& menuRights,
                        const QString& otherRights)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE bm_yg SET QX1 = ?, QX2 = ?, QX3 = ?, QX4 = ?, QXQT = ? WHERE BM = ?"),
            {menuRights[0], menuRights[1], menuRights[2], menuRights[3], otherRights, code});
    tx.commit();
}

std::vector<EmployeeName> EmployeeNames(Database& db)
{
    std::vector<EmployeeName> names;
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC FROM bm_yg ORDER BY BM"));
    while (st.step())
        names.push_back({st.value(0).toString(), st.value(1).toString()});
    return names;
}

}  // namespace zq
