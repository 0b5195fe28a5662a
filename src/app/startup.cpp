/*
 * Keeps a process-wide list of start-up dialog creators and a map of the dialogs they built, both
 * held in function-local statics. RegisterStartupDialog fills the list, and CreateStartupDialogs
 * later runs each creator once, in StartupDialogOrder's order and then the unlisted ones, hides
 * each widget and files it under its upper-cased class name for StartupDialog to find.
 * Registration must come before creation; ClearStartupDialogs empties both so a run can start
 * again.
 */
#include "startup.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace zq {

namespace {
struct Registration {
    QString className;
    StartupDialogCreator creator;
};

// A function-local static is built on first use, so a registration made while other files are
// still being initialised still finds a constructed list.
std::vector<Registration>& registrations()
{
    static std::vector<Registration> list;
    return list;
}

// QPointer goes null when its widget is destroyed, so StartupDialog returns null rather than a
// dangling pointer once the main window has deleted a dialog.
QHash<QString, QPointer<QWidget>>& created()
{
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}
}  // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Zelqua婚纱服装租赁管理系统");
}

QString ProductTitle()
{
    return QStringLiteral("Zelqua婚纱服装租赁管理系统");
}

QString ProductVersion()
{
    return QStringLiteral("v24.1118");
}

const QStringList& StartupDialogOrder()
{
    static const QStringList order = {
        QStringLiteral("Txzkh"),     QStringLiteral("TGG_DJ"),    QStringLiteral("TSQL_YJ"),
        QStringLiteral("TXZSP"),     QStringLiteral("Txspxxs"),   QStringLiteral("TXZSP_XS"),
        QStringLiteral("Txspx"),     QStringLiteral("Txzghs"),    QStringLiteral("Txz_xm"),
        QStringLiteral("Tformspzx"), QStringLiteral("Tup"),       QStringLiteral("TSRTX"),
        QStringLiteral("TCSH"),      QStringLiteral("TXSDJZ"),    QStringLiteral("TTJKH"),
        QStringLiteral("TXFTX"),     QStringLiteral("TXZJFSP"),   QStringLiteral("TBM_TP"),
        QStringLiteral("TNEWBM_SP"), QStringLiteral("TXSDCM"),
    };
    return order;
}

void RegisterStartupDialog(const QString& className, StartupDialogCreator creator)
{
    for (Registration& r : registrations()) {
        // Matching ignores case, and a replaced entry keeps its first spelling and its place in
        // registration order.
        if (r.className.compare(className, Qt::CaseInsensitive) == 0) {
            r.creator = std::move(creator);
            return;
        }
    }
    registrations().push_back({className, std::move(creator)});
}

QStringList CreateStartupDialogs(QWidget* mainWindow)
{
    // The listed classes first, in their fixed order, then any others as registered.
    std::vector<const Registration*> ordered;
    for (const QString& name : StartupDialogOrder()) {
        for (const Registration& r : registrations()) {
            if (r.className.compare(name, Qt::CaseInsensitive) == 0)
                ordered.push_back(&r);
        }
    }
    for (const Registration& r : registrations()) {
        if (!StartupDialogOrder().contains(r.className, Qt::CaseInsensitive))
            ordered.push_back(&r);
    }
    QStringList names;
    for (const Registration* r : ordered) {
        // A missing creator, or one that returns null, is skipped and left out of the returned
        // names.
        if (!r->creator)
            continue;
        QWidget* w = r->creator(mainWindow);
        if (!w)
            continue;
        w->hide();
        // Upper-casing the key makes StartupDialog's lookup ignore case; creating a class again
        // replaces the stored pointer.
        created().insert(r->className.toUpper(), w);
        names << r->className;
    }
    return names;
}

QWidget* StartupDialog(const QString& className)
{
    return created().value(className.toUpper()).data();
}

void ClearStartupDialogs()
{
    // Only the bookkeeping is dropped; the widgets themselves are left to their parent.
    registrations().clear();
    created().clear();
}

}  // namespace zq
