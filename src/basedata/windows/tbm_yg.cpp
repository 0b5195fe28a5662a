#include "tbm_yg.h"

#include "code_tables.h"
#include "operator_rights.h"
#include "rights.h"
#include "windows/employee_list_notice.h"

namespace zq {

namespace {

MasterDataConfig employeeConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBM_YG"), QStringLiteral("员工资料"), QStringLiteral("bm_yg"),
                                         MasterWriteMode::RowByRow, NavigatorButtons::Short);
    // Only the columns the window shows: the password hash (MM) and the login token
    // (DLLP) must not travel with the rows. The rights are edited elsewhere; they are
    // here, hidden, for a new row's empty rights only (a write takes changed columns only).
    c.sql = QStringLiteral("SELECT rowid AS __rowid, BM, MC, DLMC, ZW, DH, DZ, SR, SRBZ, BZ, QX1, QX2, QX3, QX4, QXQT"
                           " FROM bm_yg WHERE BM <> ? ORDER BY BM ASC");
    c.params = {AdministratorCode};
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
    for (const char* rights : {"QX1", "QX2", "QX3", "QX4", "QXQT"}) {
        MasterColumn column = TitledColumn(QString::fromLatin1(rights), QString::fromLatin1(rights));
        column.hidden = true;
        c.columns << column;
    }
    return c;
}

}  // namespace

TBM_YG::TBM_YG(QWidget* parent) : MasterDataForm(employeeConfig(), parent) {}

void TBM_YG::afterInsert(int row)
{
    for (const char* group : {"QX1", "QX2", "QX3", "QX4"})
        recordSet()->setValue(row, QString::fromLatin1(group), QString::fromLatin1(NoMenuRights));
    recordSet()->setValue(row, QStringLiteral("QXQT"), QString::fromLatin1(NoOtherRights));
}

void TBM_YG::afterWrite()
{
    emit EmployeeListNotice::instance().changed();
}

}  // namespace zq
