// The receipt after a sale's approval, on a receipt printer whose print service has
// hung: the approval stays done and stored, and the cashier is told the print service
// does not answer (not that the queue is missing) once the bounded wait is over.
#include "devices/print_service.h"
#include "rights.h"
#include "sales_approval.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/silent_print_service.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/txsd.h"

#include <QLineEdit>

namespace zq::test {

namespace {

class ReceiptOnHungPrintServiceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LSJ, TJF) VALUES ('A01', '婚纱A', 100, 1)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) "
                                       "VALUES ('A01', '白', 'M', 1, 60, 60)"));
    }
};

}  // namespace

TEST_F(ReceiptOnHungPrintServiceTest, TheApprovalStaysDoneAndTheCashierIsToldTheServiceDoesNotAnswer)
{
    SilentPrintService service;
    ASSERT_TRUE(service.ok());
    FakeDialogs dialogs;
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    WriteSetting(settings::xsd_skdy, QStringLiteral("T"));  // the receipt after the approval
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));  // as text to the receipt printer
    WriteSetting(settings::dev_ReceiptQueue, QStringLiteral("RAWREC"));
    Txsd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("A01"));
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    const QString sold = w.number();

    click(w, QStringLiteral("BitBtn_sh"));

    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("审核通过成功！"), PrintServiceSilentMessage()}));
    EXPECT_TRUE(w.state().approved);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("xsd_zb"), sold), QStringLiteral("T"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb"))), Decimal(0));
}

}  // namespace zq::test
