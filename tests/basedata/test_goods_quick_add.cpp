/*
 * Tests the quick-add goods dialog against a seeded database: the category list, the code it
 * proposes, saving one goods and handing its code back, the refusals, and the keypad plus key.
 * Each test gets a fresh dialog built after the seed rows are in, so its lists already show them.
 * Message boxes go to the fake dialogs, where the tests read their text. Saved rows are read back
 * with plain SQL rather than through the dialog.
 */
#include "windows/tnewbm_sp.h"

#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace zq {
namespace {

// The seed rows go in before the dialog is made, because the first test reads the category list
// straight after SetUp with no refresh.
class QuickAddTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Table order differs from code order: the list follows the table.
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC, JFGZ) VALUES "
                                       "('K3', '礼服', '10'), ('K1', '西装', '20'), ('K4', '配饰', '')"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES "
                                       "('K30017', '旧', 'K3'), ('K30009', '旧', 'K3'), ('K10001', '旧', 'K1')"));
        dialog = std::make_unique<TNEWBM_SP>();
        // Every code the dialog hands back on a successful add is collected here, so the tests can
        // check both the code and how many times it was handed back.
        dialog->setHandBack([this](const QString& code) { handedBack << code; });
        dialog->show();
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the database opened by DbTest still exists.
        dialog.reset();
        DbTest::TearDown();
    }
    // Setting the index from code does not make a Qt combo box emit activated, so the signal is
    // sent by hand to run the dialog's category handler.
    void choose(const QString& name)
    {
        const int index = dialog->TJ_LB->findText(name);
        // A failed ASSERT here only leaves this helper; the streamed name shows which category was
        // missing from the list.
        ASSERT_GE(index, 0) << name.toStdString();
        dialog->TJ_LB->setCurrentIndex(index);
        emit dialog->TJ_LB->activated(index);
    }
    // The code is bound as a parameter, but columns are pasted into the SQL, so callers can pass a
    // whole concatenated expression.
    QString goods(const QString& code, const QString& columns)
    {
        return scalar(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM bm_sp WHERE BM = ?"), {code}).toString();
    }

    test::FakeDialogs dialogs;
    std::unique_ptr<TNEWBM_SP> dialog;
    QStringList handedBack;
};

TEST_F(QuickAddTest, ProposesTheNextCodeOfTheFirstChosenCategory)
{
    QStringList names;
    for (int i = 0; i < dialog->TJ_LB->count(); ++i)
        names << dialog->TJ_LB->itemText(i);
    // The list follows table order K3, K1, K4, not code order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("礼服"), QStringLiteral("西装"), QStringLiteral("配饰")}));
    EXPECT_EQ(dialog->TJ_SCCJ->currentText(), QStringLiteral("通用"));

    // K4 has no goods, so no code is proposed.
    choose(QStringLiteral("配饰"));  // no goods yet: no proposal
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("K4"));
    EXPECT_EQ(dialog->TJ_BM->text(), QString());
    // K3's highest code is K30017, so K30018 is proposed.
    choose(QStringLiteral("礼服"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("K3"));
    EXPECT_EQ(dialog->TJ_BM->text(), QStringLiteral("K30018"));
    choose(QStringLiteral("西装"));  // the code in the box stays
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("K1"));
    EXPECT_EQ(dialog->TJ_BM->text(), QStringLiteral("K30018"));
}

TEST_F(QuickAddTest, AddsOneGoodsAndHandsItsCodeBack)
{
    choose(QStringLiteral("礼服"));
    dialog->TJ_MC->setText(QStringLiteral("婚纱礼服"));
    dialog->TJ_JJ->setText(QStringLiteral("abc"));
    dialog->TJ_LSJ->setText(QStringLiteral("199.5"));
    dialog->TJ_TXM->setText(QStringLiteral("69'01"));
    dialog->TJ_SCCJ->setCurrentText(QStringLiteral("夏款"));
    test::click(*dialog, QStringLiteral("BitBtn1"));

    // No message box at all is shown for a valid add.
    EXPECT_EQ(dialogs.shown().size(), 0) << dialogs.lastText().toStdString();
    // "abc" as a purchase price is stored as 0.0, the initials HSLF come from the name, and the
    // points rule 10 comes from category K3.
    EXPECT_EQ(goods(QStringLiteral("K30018"), QStringLiteral("MC||'/'||JJ||'/'||LSJ||'/'||TXM||'/'||SCCJ||'/'||LB||'/'||JP||'/'||JFGZ||'/'||TDZ||TJF")),
              QStringLiteral("婚纱礼服/0.0/199.5/69'01/夏款/K3/HSLF/10/11"));
    EXPECT_EQ(handedBack, QStringList{QStringLiteral("K30018")});
    EXPECT_FALSE(dialog->isVisible());
    // The four texts joined give an empty string only if every one of them is empty, so all four
    // are reset after the add.
    EXPECT_EQ(dialog->TJ_BM->text() + dialog->TJ_MC->text() + dialog->Edit1->text() + dialog->TJ_LB->currentText(), QString());
}

TEST_F(QuickAddTest, RefusesWithoutCategoryAnEmptyCodeAndAUsedCode)
{
    // A code alone is not enough: with no category chosen, the category message comes first.
    dialog->TJ_BM->setText(QStringLiteral("N1"));
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择商品类别！"));

    choose(QStringLiteral("配饰"));
    dialog->TJ_BM->clear();
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入商品编码！"));

    // 51 characters is one over the limit named in the message.
    dialog->TJ_BM->setText(QString(51, QLatin1Char('Q')));
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("50"))) << dialogs.lastText().toStdString();

    // Lower case still matches K30017. The refused code is cleared, the dialog stays open, no row
    // is written and nothing is handed back.
    dialog->TJ_BM->setText(QStringLiteral("k30017"));
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当行编码已存在，请换用别的编码后继续添加！"));
    EXPECT_EQ(dialog->TJ_BM->text(), QString());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_sp")).toInt(), 3);
    EXPECT_TRUE(handedBack.isEmpty());
}

TEST_F(QuickAddTest, PlusInAnyBoxAddsWithoutTypingIt)
{
    choose(QStringLiteral("礼服"));
    dialog->TJ_MC->setText(QStringLiteral("头纱"));
    dialog->TJ_BZ->setFocus();
    // The event carries the text "+", so if the dialog let the key through to the note box, a "+"
    // would end up stored in BZ.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    QApplication::sendEvent(dialog->TJ_BZ, &plus);
    // ifnull turns a NULL note into an empty string, so "头纱/" shows that nothing, and in
    // particular no "+", was stored as the note.
    EXPECT_EQ(goods(QStringLiteral("K30018"), QStringLiteral("MC||'/'||ifnull(BZ,'')")), QStringLiteral("头纱/"));
    EXPECT_EQ(handedBack, QStringList{QStringLiteral("K30018")});
}

}  // namespace
}  // namespace zq
