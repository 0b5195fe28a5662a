/*
 * Keeps a fixed registry of the master tables' text columns, each with a length limit and a label
 * for messages. It answers lookups for a limit, a label, or the length problem of one value or of
 * a whole row. Table and column names are lower-cased both when stored and when looked up, so any
 * case matches. The row check walks the record set's fields in order and returns the first problem
 * it finds.
 */
#include "text_lengths.h"

#include "db/recordset.h"
#include "db/value_kinds.h"

#include <QHash>

namespace zq {

namespace {

// The length is counted in characters. The label is a UTF-8 literal, turned into a QString only
// when it is needed.
struct Limit {
    int length;
    const char* label;
};

using Columns = QHash<QString, Limit>;

const QHash<QString, Columns>& registry()
{
    // A function-local static filled by an immediately invoked lambda, so the registry is built
    // once, on first use.
    static const QHash<QString, Columns> tables = [] {
        QHash<QString, Columns> t;
        auto add = [&t](const char* table, std::initializer_list<std::tuple<const char*, int, const char*>> cols) {
            // t[...] creates a table's column map on its first add; adding the same table again
            // would merge into that map.
            Columns& c = t[QString::fromLatin1(table).toLower()];
            for (const auto& [name, length, label] : cols)
                c.insert(QString::fromLatin1(name).toLower(), Limit{length, label});
        };
        add("bm_sm", {{"BM", 50, "编码"}, {"MC", 50, "名称"}, {"TM", 50, "TM"}});
        add("bm_cm", {{"BM", 50, "编码"}, {"MC", 50, "名称"}, {"TM", 50, "TM"}});
        add("bm_skfs", {{"BM", 10, "编码"}, {"MC", 50, "名称"}});
        add("bm_xm", {{"BM", 50, "编码"}, {"MC", 50, "名称"}});
        add("bm_ghs", {{"BM", 50, "编码"}, {"MC", 50, "名称"}, {"LXR", 50, "联系人"}, {"DH", 50, "电话"},
                       {"DZ", 50, "地址"}, {"BZ", 50, "备注"}});
        add("bm_yg", {{"BM", 50, "编码"}, {"MC", 50, "姓名"}, {"DLMC", 50, "登录名称"}, {"ZW", 50, "部门"},
                      {"DH", 50, "电话"}, {"DZ", 50, "地址"}, {"BZ", 50, "备注"}});
        add("bm_jfsp", {{"BM", 50, "商品编码"}, {"MC", 100, "商品名称"}, {"XH", 50, "型号"}, {"DW", 100, "单位"},
                        {"BZ", 200, "备注"}});
        add("bm_splb", {{"BM", 50, "编码"}, {"MC", 50, "名称"}, {"JFGZ", 50, "消费多少元积1分"}});
        add("bm_sp", {{"BM", 50, "商品编码"}, {"MC", 100, "商品名称"}, {"TXM", 50, "条形码"}, {"XH", 50, "型号"},
                      {"DW", 100, "单位"}, {"JX", 50, "剂型"}, {"SCCJ", 100, "季节"}, {"JP", 50, "简拼"},
                      {"LB", 50, "类别"}, {"BZ", 200, "备注"}, {"PZWH", 50, "PZWH"}, {"JFGZ", 50, "积分规则"},
                      {"TP", 255, "图片"}});
        add("bm_kh", {{"BM", 50, "编码"}, {"MC", 50, "名称"}, {"HYLX", 50, "会员类型"}, {"KH", 50, "卡号"},
                      {"LJ", 50, "年龄"}, {"XB", 50, "性别"}, {"DH", 50, "手机"}, {"QTDH", 100, "其他电话"},
                      {"QQ", 50, "QQ"}, {"DW", 100, "单位"}, {"DZ", 100, "地址"}, {"ZJLX", 50, "证件类型"},
                      {"ZJ", 50, "证件号码"}, {"JSR", 50, "介绍人"}, {"JSRBM", 50, "介绍人编码"},
                      {"JB", 50, "会员级别"}, {"JG", 50, "适用价格"}, {"BZ", 50, "备注"}, {"JP", 50, "简拼"}});
        add("bm_khjb", {{"BM", 50, "编码"}, {"MC", 50, "名称"}});
        return t;
    }();
    return tables;
}

const Limit* find(const QString& table, const QString& column)
{
    const auto t = registry().constFind(table.toLower());
    if (t == registry().constEnd())
        return nullptr;
    const auto c = t->constFind(column.toLower());
    return c == t->constEnd() ? nullptr : &c.value();
}

}  // namespace

int MasterTextLimit(const QString& table, const QString& column)
{
    const Limit* l = find(table, column);
    // 0 stands for "no limit known".
    return l ? l->length : 0;
}

QString MasterColumnLabel(const QString& table, const QString& column)
{
    const Limit* l = find(table, column);
    // A column the registry does not list falls back to its own name.
    return l ? QString::fromUtf8(l->label) : column;
}

QString TextLengthProblem(const QString& table, const QString& column, const QVariant& value)
{
    const Limit* l = find(table, column);
    // Unknown columns, NULLs and numbers never give a problem, so a number stored in a text column
    // skips the length check.
    if (!l || IsNullValue(value) || IsNumberValue(value))
        return {};
    // Characters as a person counts them, not UTF-16 units.
    if (value.toString().toUcs4().size() <= l->length)
        return {};
    // For 11 characters in bm_skfs.BM the message names 编码, BM and 10.
    return QStringLiteral("“%1”（%2）最多只能输入%3个字符！")
        .arg(QString::fromUtf8(l->label), column.toUpper())
        .arg(l->length);
}

QString TextLengthProblem(const QString& table, const RecordSet& rs, int row)
{
    for (int f = 0; f < rs.fieldCount(); ++f) {
        // Fields the registry does not list, such as __rowid, pass the single-value check, so the
        // record set may carry extra fields.
        const QString problem = TextLengthProblem(table, rs.fieldName(f), rs.value(row, f));
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

}  // namespace zq
