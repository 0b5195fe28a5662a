// The shipped text receipt template is shared by the sale and the rental: each of them
// fills every placeholder it holds (a name left unfilled prints as the name itself, as
// "积分：JF" did on the rental ticket), and each ticket's title names its own document.
#include "receipt_text.h"

#include "devices/fake_devices.h"
#include "rental_document.h"
#include "rights.h"
#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/template_fields.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "text/gbk.h"
#include "windows/document_windows.h"
#include "windows/tczghd.h"
#include "windows/txsd.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace zq::test {

namespace {

QString shippedReceipt()
{
    return SourcePath(QStringLiteral("resources/program/PrintFormat/xpjlt.piv"));
}

}  // namespace

class ReceiptTemplateFieldsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        writeAll(home->file(QStringLiteral("PrintFormat/xpjlt.piv")), readAll(shippedReceipt()));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LSJ, YJ, ZJ) VALUES "
                                       "('A01', '法式婚纱', 'FSHS', '件', 980, 300, 200)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ) VALUES "
                                       "('A01', '白', 'M', 3, 150)"));
    }
    void TearDown() override
    {
        DocumentHooks::instance().printTextTicket = {};
        DialogsTest::TearDown();
    }
};

// Every placeholder of the shipped template is one the sale fills and one the rental
// fills (the rental from its stored document, as its print button reads it).
TEST_F(ReceiptTemplateFieldsTest, EveryFieldOfTheShippedReceiptIsFilledByEachDocumentThatPrintsIt)
{
    const QSet<QString> fields = ReceiptTemplateFields(shippedReceipt());
    EXPECT_GT(fields.size(), 8);
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, KHBM, KHMC, SS, QK, YS, YSZJ) VALUES "
                                   "('CZ001', '0001', '王丽', 500, 0, 500, 200.5)"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SPMC, SL, ZJ, ZZJ) VALUES "
                                   "('CZ001', 'A01', '法式婚纱', 1, 200.5, 200.5)"));
    const RentalTicket rental = RentalTicketValues(database(), QStringLiteral("CZ001"), QStringLiteral("000"),
                                                   QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ASSERT_EQ(rental.lines.size(), 1);
    const QVariantMap saleLine{{QStringLiteral("SPBM"), QStringLiteral("A01")}, {QStringLiteral("SL"), 1.0}};
    const struct {
        const char* document;
        ReceiptFields fields;
        QVariantMap line;
    } documents[] = {
        {"销售", SalesReceiptFields({{QStringLiteral("ID"), QStringLiteral("XS001")}}), saleLine},
        {"租赁", NamedTicketFields(rental.header), rental.lines.first()},
    };
    for (const auto& d : documents) {
        for (const QString& field : fields)
            EXPECT_TRUE(d.fields(field, d.line).has_value()) << d.document << " leaves [" << field.toStdString() << "] unfilled";
    }
    // The rental's points are what its rental adds to the customer: the whole part of the rent.
    EXPECT_EQ(NamedTicketFields(rental.header)(QStringLiteral("JF"), {})->value, QStringLiteral("200"));
}

// Through the print buttons with 使用固定打印格式: the receipt printer gets a ticket with
// the document's own title and no placeholder name left in it.
TEST_F(ReceiptTemplateFieldsTest, TheSaleAndTheRentalPrintTheirOwnTitleAndNoUnfilledName)
{
    FakeRawPrinter printer;
    RegisterDocumentWindows();
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));
    const QSet<QString> fields = ReceiptTemplateFields(shippedReceipt());
    struct Case {
        const char* title;
        const char* otherTitle;
        const char* points;
        std::function<DocumentForm*()> open;
    };
    const Case cases[] = {
        {"婚纱服装销售小票", "婚纱服装租赁小票", "积分：", [] { return static_cast<DocumentForm*>(new Txsd); }},
        {"婚纱服装租赁小票", "婚纱服装销售小票", "积分：200", [] { return static_cast<DocumentForm*>(new Tczghd); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<DocumentForm> w(c.open());
        click(*w, QStringLiteral("SpeedButton2"));  // 新增
        w->scanBox()->setText(QStringLiteral("FSHS"));
        click(*w, QStringLiteral("BitBtn1"));  // 选择商品
        ASSERT_EQ(w->lines().rowCount(), 1);
        printer.jobs.clear();
        dialogs->clear();
        click(*w, QStringLiteral("SpeedButton6"));  // 打印
        EXPECT_EQ(dialogs->lastText(), QStringLiteral("打印成功"));
        ASSERT_EQ(printer.jobs.size(), 1u);
        const QString ticket = FromGbk(printer.jobs.front().data);
        EXPECT_TRUE(ticket.contains(QString::fromUtf8(c.title))) << ticket.toStdString();
        EXPECT_FALSE(ticket.contains(QString::fromUtf8(c.otherTitle)));
        EXPECT_TRUE(ticket.contains(QString::fromUtf8(c.points))) << ticket.toStdString();
        EXPECT_TRUE(ticket.contains(w->number()));
        EXPECT_TRUE(ticket.contains(QStringLiteral("法式婚纱")));
        for (const QString& field : fields) {
            const QRegularExpression name(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(field));
            EXPECT_FALSE(name.match(ticket).hasMatch()) << "[" << field.toStdString() << "] printed as its name:\n"
                                                        << ticket.toStdString();
        }
    }
}

}  // namespace zq::test
