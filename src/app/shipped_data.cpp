/*
 * Supplies the fixed data a shop database is built from. That is the schema text, read from the
 * program's Qt resources, and the rows for the print-template table, the transfer-table list and
 * the pinyin exceptions. The template and transfer lists are built once, on the first call, and
 * returned by reference for the program's life. Template derives each template's file name from
 * its description.
 */
#include "shipped_data.h"

#include "db/database.h"
#include "text/gbk.h"

#include <QFile>

namespace zq {

namespace {

// Name and file of every template follow one pattern, so that shipped template
// files are easy to find; the cash journal keeps its historical file name.
TemplateRow Template(const char* code, const QString& name, const QString& file = QString())
{
    // A template given no file gets its description plus ".frf"; only bb_lsz passes its own file,
    // which has a "1" before the extension.
    return TemplateRow{QString::fromLatin1(code), name, file.isEmpty() ? name + QStringLiteral(".frf") : file};
}

}  // namespace

QString SchemaScript()
{
    // The ":/" path reads Qt's resource system, not the program folder.
    QFile file(QStringLiteral(":/schema.sql"));
    // A missing resource is raised as DbError, the error the database-making and upgrade paths
    // deal in, carrying a message for the operator.
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("程序文件缺少数据库结构（schema.sql）。"));
    // Read afresh on every call and returned whole, as one text.
    return QString::fromUtf8(file.readAll());
}

const std::vector<TemplateRow>& DefaultTemplateRows()
{
    // Built once, on the first call, and shared by every later caller. The codes run through the
    // document templates, the barcode and stock templates, then the bb_ report templates.
    static const std::vector<TemplateRow> rows = {
        Template("xsd", QStringLiteral("销售出库单打印格式")),
        Template("xtd", QStringLiteral("销售退货单打印格式")),
        Template("rkd", QStringLiteral("采购入库单打印格式")),
        Template("thd", QStringLiteral("采购退货单打印格式")),
        Template("czghd", QStringLiteral("出租归还单打印格式")),
        Template("pdd", QStringLiteral("盘点单打印格式")),
        Template("skd", QStringLiteral("收款单打印格式")),
        Template("fkd", QStringLiteral("付款单打印格式")),
        Template("srd", QStringLiteral("其它收入单打印格式")),
        Template("zcd", QStringLiteral("费用支出单打印格式")),
        Template("czd", QStringLiteral("充值单打印格式")),
        Template("djf", QStringLiteral("兑换积分单打印格式")),
        Template("TXM", QStringLiteral("条形码打印格式")),
        Template("kc_kcdtb", QStringLiteral("库存明细打印格式")),
        Template("bb_rkd", QStringLiteral("采购入库单查询打印格式")),
        Template("bb_thd", QStringLiteral("采购退货单查询打印格式")),
        Template("bb_czghd", QStringLiteral("出租归还单查询打印格式")),
        Template("bb_xsd", QStringLiteral("销售出库单查询打印格式")),
        Template("bb_xtd", QStringLiteral("销售退货单查询打印格式")),
        Template("bb_pdd", QStringLiteral("盘点单查询打印格式")),
        Template("bb_fkd", QStringLiteral("付款单查询打印格式")),
        Template("bb_skd", QStringLiteral("收款单查询打印格式")),
        Template("bb_srd", QStringLiteral("其它收入单查询打印格式")),
        Template("bb_zcd", QStringLiteral("费用支出单查询打印格式")),
        Template("bb_czd", QStringLiteral("充值单查询打印格式")),
        Template("bb_rkdmx", QStringLiteral("采购入库明细打印格式")),
        Template("bb_thdmx", QStringLiteral("采购退货明细打印格式")),
        Template("bb_xsdmx", QStringLiteral("销售出库明细打印格式")),
        Template("bb_xtdmx", QStringLiteral("销售退货明细打印格式")),
        Template("bb_fkdmx", QStringLiteral("付款单明细打印格式")),
        Template("bb_skdmx", QStringLiteral("收款单明细打印格式")),
        Template("bb_czghdmx", QStringLiteral("出租归还明细打印格式")),
        Template("bb_xsd_HZ", QStringLiteral("销售汇总打印格式")),
        Template("bb_lsz", QStringLiteral("流水账打印格式"), QStringLiteral("流水账打印格式1.frf")),
    };
    return rows;
}

const std::vector<TransferTableRow>& DefaultTransferTables()
{
    // Built once, like the template rows. Table names keep their mixed case (bm_SM, bm_CM), as in
    // the code-table list of shared_routines.cpp.
    static const std::vector<TransferTableRow> rows = {
        {QStringLiteral("bm_splb"), QStringLiteral("商品类别")},
        {QStringLiteral("bm_sp"), QStringLiteral("商品资料")},
        {QStringLiteral("bm_SM"), QStringLiteral("色码资料")},
        {QStringLiteral("bm_CM"), QStringLiteral("尺码资料")},
        {QStringLiteral("bm_kh"), QStringLiteral("会员资料")},
        {QStringLiteral("bm_khjb"), QStringLiteral("会员级别")},
        {QStringLiteral("bm_ghs"), QStringLiteral("供货商信息")},
        {QStringLiteral("bm_yg"), QStringLiteral("员工资料")},
        {QStringLiteral("bm_skfs"), QStringLiteral("收款方式")},
        {QStringLiteral("bm_xm"), QStringLiteral("收支项目资料")},
        {QStringLiteral("bm_jfsp"), QStringLiteral("积分兑换商品")},
        {QStringLiteral("kc_kcdtb"), QStringLiteral("库存明细")},
        {QStringLiteral("rkd_zb"), QStringLiteral("采购入库单")},
        {QStringLiteral("rkd_mx"), QStringLiteral("采购入库明细")},
        {QStringLiteral("thd_zb"), QStringLiteral("采购退货单")},
        {QStringLiteral("thd_mx"), QStringLiteral("采购退货明细")},
        {QStringLiteral("xsd_zb"), QStringLiteral("销售出库单")},
        {QStringLiteral("xsd_mx"), QStringLiteral("销售出库明细")},
        {QStringLiteral("xtd_zb"), QStringLiteral("销售退货单")},
        {QStringLiteral("xtd_mx"), QStringLiteral("销售退货明细")},
        {QStringLiteral("czghd_zb"), QStringLiteral("出租归还单")},
        {QStringLiteral("czghd_mx"), QStringLiteral("出租归还明细")},
        {QStringLiteral("pdd_zb"), QStringLiteral("盘点单")},
        {QStringLiteral("pdd_mx"), QStringLiteral("盘点明细")},
        {QStringLiteral("skd_zb"), QStringLiteral("收款单")},
        {QStringLiteral("skd_mx"), QStringLiteral("收款单明细")},
        {QStringLiteral("fkd_zb"), QStringLiteral("付款单")},
        {QStringLiteral("fkd_mx"), QStringLiteral("付款单明细")},
        {QStringLiteral("srd_zb"), QStringLiteral("其它收入单")},
        {QStringLiteral("zcd_zb"), QStringLiteral("费用支出单")},
        {QStringLiteral("czd_zb"), QStringLiteral("客户充值单")},
        {QStringLiteral("djf_zb"), QStringLiteral("兑换积分单")},
        {QStringLiteral("djf_mx"), QStringLiteral("兑换积分明细")},
        {QStringLiteral("jf_xg"), QStringLiteral("积分修改")},
    };
    return rows;
}

std::vector<std::pair<QString, QString>> DefaultPinyinExceptions()
{
    // GB2312 D1A1 to D1B8 are still read "x..." but lie past the end of the X code range.
    std::vector<std::pair<QString, QString>> rows;
    // Second bytes 0xA1 to 0xB8 inclusive give 24 characters, all under the first byte 0xD1.
    for (int second = 0xA1; second <= 0xB8; ++second) {
        QByteArray bytes;
        bytes.append(char(0xD1));
        bytes.append(char(second));
        // FromGbk turns each two-byte pair into its character, and every one is given the initial
        // "X".
        rows.emplace_back(FromGbk(bytes), QStringLiteral("X"));
    }
    // Returned by value and rebuilt on each call, unlike the two row lists.
    return rows;
}

}  // namespace zq
