#pragma once
// What the master-data window tests share: windows opened loose (each closed
// unsaved at the end, so no question about unsaved rows outlives the test), the
// dialogs recorded, the codes a window lists.
#include "master_data_form.h"

#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace zq::test {

inline const QString kSaveFailed = QStringLiteral("编码存在重复无法保存，请删除重复后重试");

class MasterWindowsTest : public DbTest {
protected:
    void TearDown() override
    {
        closeWindows();
        DbTest::TearDown();
    }
    // Closes every window `open` opened that is still there, dropping its unsaved rows.
    void closeWindows()
    {
        for (const QPointer<MasterDataForm>& w : windows)
            if (w) {
                w->setDirty(false);
                delete w.data();
            }
    }
    template <typename W>
    W* open()
    {
        auto* w = new W;
        w->show();
        windows << w;
        return w;
    }
    // The codes (BM) the window lists, in its order.
    static QStringList shownCodes(MasterDataForm* w)
    {
        QStringList codes;
        for (int row = 0; row < w->recordSet()->rowCount(); ++row)
            codes << w->recordSet()->value(row, QStringLiteral("BM")).toString();
        return codes;
    }

    FakeDialogs dialogs;
    QList<QPointer<MasterDataForm>> windows;
};

}  // namespace zq::test
