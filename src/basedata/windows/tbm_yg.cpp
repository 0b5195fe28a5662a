#include "tbm_yg.h"

#include "code_tables.h"

namespace zq {

namespace {

MasterDataConfig employeeConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBM_YG"), QStringLiteral("员工资料"), QStringLiteral("bm_yg"),
                                         MasterWriteMode::RowByRow, NavigatorButtons::Short);
    // Only the columns the window shows: the password hash (MM), the login token
    // (DLLP) and the rights are edited elsewhere and must not travel with the rows.
    c.sql = QStringLiteral("SELECT rowid AS __rowid, BM, MC, DLMC, ZW, DH, DZ, SR, SRBZ, BZ FROM bm_yg"
                           " WHERE BM <> ? ORDER BY BM ASC");
    c.params = {QStringLiteral("000")};
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    MasterColumn solar = TitledColumn(QStringLiteral("SR"), QStringLiteral("公历生日"));
    solar.date = true;
    solar.group = birthday;
    MasterColumn lunar = TitledColumn(QStringLiteral("SRBZ"), QStringLiteral("农历生日"));
    lunar.date = true;
    lunar.group = birthday;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("姓名")),
                 TitledColumn(QStringLiteral("DLMC"), QStringLiteral("登录名称")),
                 TitledColumn(QStringLiteral("ZW"), QStringLiteral("部门")),
                 TitledColumn(QStringLiteral("DH"), QStringLiteral("电话")),
                 TitledColumn(QStringLiteral("DZ"), QStringLiteral("地址")),
                 solar,
                 lunar,
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注"))};
    return c;
}

}  // namespace

TBM_YG::TBM_YG(QWidget* parent) : MasterDataForm(employeeConfig(), parent) {}

}  // namespace zq
