/*
 * Joins the database checks of shared_routines.h to operator messages, reaching the open database
 * through db() and showing each message through dialogs().
 */
#include "shared_window_routines.h"

#include "data_module.h"
#include "ui/dialogs.h"

#include <QGuiApplication>

namespace zq {

bool CodeExists(QWidget* owner, const QString& table, const QString& code)
{
    // A table outside the code-table list throws std::invalid_argument, and a failed read throws
    // DbError; neither is caught here.
    if (!CodeTaken(db(), table, code))
        return false;
    dialogs().message(owner, HintColonCaption, QStringLiteral("您输入的编码已存在，请更改编码!"), MsgIcon::Warning);
    return true;
}

ColourSizeLists FillColourSizeLists(QWidget* owner)
{
    ColourSizeLists lists;
    try {
        lists = ReadColourSizeLists(db());
    } catch (const DbError&) {  // no database open: neither list can be read
        lists.coloursUnread = lists.sizesUnread = true;
    }
    const auto tell = [owner](const QString& text) {
        dialogs().message(owner, QGuiApplication::applicationDisplayName(), text, MsgIcon::None);
    };
    // Both messages can show, one after the other.
    if (lists.coloursUnread)
        tell(QStringLiteral("请在“基础资料-色码资料”中输入至少一个有名称的色码"));
    if (lists.sizesUnread)
        tell(QStringLiteral("请在“基础资料-尺码资料”中输入至少一个有名称的尺码"));
    return lists;
}

}  // namespace zq
