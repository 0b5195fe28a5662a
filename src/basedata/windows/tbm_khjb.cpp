/*
 * Builds the member-level window over bm_kh_jb with a fixed size and a grouped points range, and
 * defines ResetWhenCodeChanges, the helper that the member window also uses. A change of any row's
 * BM resets that row's ZK to 1. The unsaved flag comes from edits and deletions, and from typing
 * into a newly appended row, so an appended row that is left untouched does not make closing ask.
 */
#include "windows/tbm_khjb.h"

#include "windows/code_tables.h"

namespace zq {

namespace {

MasterDataConfig levelConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBM_KHJB"), QStringLiteral("会员级别"), QStringLiteral("bm_khjb"),
                                         MasterWriteMode::Cached, NavigatorButtons::Full);
    // An appended row raises the flag only once it is typed into (below).
    c.dirtyOn = DirtyOnEdit | DirtyOnDelete;
    c.exportButton = true;
    c.fixedSize = QSize(500, 300);
    auto range = [](const QString& field, const QString& title) {
        MasterColumn col = TitledColumn(field, title);
        col.group = QStringLiteral("积分区间");
        return col;
    };
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                 TitledColumn(QStringLiteral("ZK"), QStringLiteral("折扣率（%）")),
                 range(QStringLiteral("QJF"), QStringLiteral("最低积分")),
                 range(QStringLiteral("ZJF"), QStringLiteral("最高积分"))};
    return c;
}

}  // namespace

// The connection lives as long as the context object; the lambda captures the set pointer and a
// copy of the pairs.
void ResetWhenCodeChanges(RecordSet* rows, QObject* context, QList<QPair<QString, QVariant>> values)
{
    QObject::connect(rows, &RecordSet::valueChanged, context, [rows, values](int row, int field) {
        // The field name is compared without case, so "bm" and "BM" both count as the code.
        if (rows->fieldName(field).compare(QLatin1String("BM"), Qt::CaseInsensitive) != 0)
            return;
        // The fields set here are not BM, so the valueChanged signals they raise leave this
        // handler at the name check instead of looping.
        for (const auto& [name, value] : values)
            rows->setValue(row, name, value);
    });
}

TBM_KHJB::TBM_KHJB(QWidget* parent) : MasterDataForm(levelConfig(), parent)
{
    ResetWhenCodeChanges(recordSet(), this, {{QStringLiteral("ZK"), 1}});
    // A new level typed into is a change like any other: closing asks before it is lost.
    connect(recordSet(), &RecordSet::valueChanged, this, [this](int row, int) {
        // Only rows still new raise the flag here; edits of stored rows are covered by DirtyOnEdit
        // in the configuration.
        if (recordSet()->isNewRow(row))
            setDirty(true);
    });
}

}  // namespace zq
