// The category choice of the rental lines, the stock movement and the label list: "全部"
// and then every category by code; when the categories cannot be read, each of them tells
// the operator the same and offers "全部" alone.
#include "document_query_form.h"
#include "query_kinds.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tbb_txm.h"
#include "windows/tbbkchz.h"

#include <QComboBox>

#include <functional>
#include <memory>

namespace zq::test {
namespace {

class CategoryChoiceTest : public DbTest {
protected:
    struct Window {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        const char* box;
        const char* all;  // the first entry with the key it carries
    };
    const std::vector<Window> windows{
        {"rental lines", [] { return std::make_unique<DocumentQueryForm>(*FindQueryKind(QStringLiteral("BB_CZGHDMXCX"))); },
         "TLB", "全部=全部"},
        {"stock movement", [] { return std::make_unique<TBBKCHZ>(); }, "TLB", "全部=%"},
        {"labels", [] { return std::make_unique<TBB_TXM>(); }, "TSPLB", "全部=%"},
    };

    // Opens the window and gives the entries of its category choice.
    static QStringList choices(const Window& w)
    {
        std::unique_ptr<QWidget> window = w.make();
        window->show();
        QStringList texts;
        auto* box = child<QComboBox>(*window, w.box);
        if (!box)
            return texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
        EXPECT_EQ(box->currentIndex(), 0);
        return texts;
    }
};

TEST_F(CategoryChoiceTest, EveryWindowOffersAllThenTheCategoriesByCode)
{
    database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('02', '礼服'), ('01', '婚纱')"));
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        FakeDialogs dialogs;
        EXPECT_EQ(choices(w), (QStringList{QString::fromUtf8(w.all), QStringLiteral("婚纱=01"), QStringLiteral("礼服=02")}));
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    }
}

TEST_F(CategoryChoiceTest, CategoriesThatCannotBeReadAreToldOnceAndLeaveAll)
{
    database().exec(QStringLiteral("ALTER TABLE bm_splb RENAME TO bm_splb_elsewhere"));
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        FakeDialogs dialogs;
        EXPECT_EQ(choices(w), QStringList{QString::fromUtf8(w.all)});
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请在“基础资料-商品类别”中输入至少一个有名称的类别")});
    }
}

}  // namespace
}  // namespace zq::test
