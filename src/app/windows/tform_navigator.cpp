/*
 * Shows the navigator page, which ships in the program folder, in a text browser that does not
 * follow links by itself, so every clicked link passes through BeforeNavigate2 first. Links it
 * takes leave the page as it is: a "ShowForm" code is mapped by MenuItemForCode to a menu item and
 * opened through the shell hooks, code 900 closes the host window, and any "ShowMenu" link is
 * swallowed. Every other link goes to follow, which keeps local and relative targets inside the
 * browser and passes other schemes to the shell launcher.
 */
#include "windows/tform_navigator.h"

#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "startup.h"
#include "windows/host_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace zq {

TFORM_Navigator::TFORM_Navigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FORM_Navigator"));
    setWindowTitle(ProductTitle() + QLatin1Char(' ') + ProductVersion());
    resize(702, 495);
    setProperty(ToolWindowFrameProperty, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // With automatic following off, each click only emits anchorClicked, so the lambda below can
    // intercept it before anything loads.
    WebBrowser1->setOpenLinks(false);
    layout->addWidget(WebBrowser1);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!BeforeNavigate2(url))
            follow(url);
    });
    // When the page file is absent, the browser simply stays empty.
    const QString page = ResolvePath(QStringLiteral("WYDHCK/index.htm"));
    if (QFileInfo::exists(page))
        WebBrowser1->setSource(QUrl::fromLocalFile(page));
}

QString TFORM_Navigator::MenuItemForCode(int code)
{
    static const QHash<int, QString> items = {
        {101, QStringLiteral("YW_RKD")},     {102, QStringLiteral("YW_THD")},
        {105, QStringLiteral("BB_RKDCX")},   {106, QStringLiteral("BB_RKDMXCX")},
        {107, QStringLiteral("BB_THDCX")},   {108, QStringLiteral("BB_THDMXCX")},
        {201, QStringLiteral("YW_XSD")},     {202, QStringLiteral("YW_CZGHD")},
        {205, QStringLiteral("BB_XSDCX")},   {206, QStringLiteral("BB_XSDMXCX")},
        {207, QStringLiteral("BB_CZGHDCX")}, {208, QStringLiteral("BB_CZGHDMXCX")},
        {301, QStringLiteral("BB_KCMX")},    {302, QStringLiteral("YW_PDD")},
        {305, QStringLiteral("BB_PDDCX")},   {401, QStringLiteral("XT_ZTBF")},
        {402, QStringLiteral("XT_ZTHF")},    {403, QStringLiteral("XT_MM")},
        {404, QStringLiteral("XT_QXSZ")},    {501, QStringLiteral("JC_GSXX")},
        {502, QStringLiteral("JC_KH")},      {503, QStringLiteral("JC_SPLB")},
        {504, QStringLiteral("JC_SP")},
    };
    return items.value(code);
}

bool TFORM_Navigator::BeforeNavigate2(const QUrl& url)
{
    const QString address = url.toString();
    if (address.contains(QLatin1String("ShowForm"))) {
        bool ok = false;
        // The code is the last three characters: "ShowForm105" gives 105, which maps to
        // "BB_RKDCX"; a bare "ShowForm" gives "orm", so the conversion fails.
        const int code = address.right(3).toInt(&ok);
        if (!ok)
            return true;  // not a code: the page simply stays
        if (code == 900) {
            CloseHostWindow(this);
            return true;
        }
        const QString item = MenuItemForCode(code);
        // An unknown code yields an empty item, so nothing opens, but the link still counts as
        // taken.
        if (!item.isEmpty() && ShellHooks::instance().openMenuItem)
            ShellHooks::instance().openMenuItem(item);
        return true;
    }
    // Any address without "ShowForm" or "ShowMenu" returns false and is followed normally.
    return address.contains(QLatin1String("ShowMenu"));
}

void TFORM_Navigator::follow(const QUrl& url)
{
    // A relative link resolves against the current page, so "a.htm" clicked on WYDHCK/index.htm
    // opens WYDHCK/a.htm.
    const QUrl target = WebBrowser1->source().resolved(url);
    if (target.isLocalFile() || target.scheme().isEmpty())
        WebBrowser1->setSource(target);
    else
        ShellLauncher::instance().openUrl(target);
}

}  // namespace zq
