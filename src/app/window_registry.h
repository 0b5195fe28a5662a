#pragma once
// Factories of the windows that menu items open, filled at start-up by every
// layer (main.cpp), so the main window opens windows of higher layers without
// including them. A menu item with no registered factory or action stays disabled.
//
// The registry also keeps the one live window of each kind: a second choice of
// the same item brings that window forward, and closing it frees it (the
// pointer clears itself).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace zq {

// Where the main window puts a newly created window.
enum class Placement {
    Fill,      // a work-area child filling the work area (PlaceInMainWindow)
    TopLeft,   // a work-area child at 0,0 keeping the size the window gave itself
    Floating,  // a separate stay-on-top window centred on the main window; it is
               // reused after closing unless it deletes itself on close
    Screen,    // a separate window centred on the screen
};

class WindowRegistry {
public:
    // Builds the window; the main window places it, shows it and frees it on close.
    using Factory = std::function<QWidget*()>;
    // A menu item that runs something instead of opening a window (backup, updater, ...).
    using Action = std::function<void(QWidget* mainWindow)>;

    static WindowRegistry& instance();

    // `menuItem` is the objectName of the menu item (e.g. "XT_XTSZ").
    void add(const QString& menuItem, Factory factory, Placement placement = Placement::Fill);
    void addAction(const QString& menuItem, Action action);
    bool has(const QString& menuItem) const;
    bool hasAction(const QString& menuItem) const;
    // True when choosing the item does something (a factory or an action).
    bool provides(const QString& menuItem) const { return has(menuItem) || hasAction(menuItem); }
    Factory factory(const QString& menuItem) const;
    Action action(const QString& menuItem) const;
    Placement placement(const QString& menuItem) const;
    QStringList menuItems() const;

    // The live window of a kind (null when none is open).
    QWidget* live(const QString& menuItem) const;
    void setLive(const QString& menuItem, QWidget* window);

    void clear();

private:
    struct Entry {
        Factory factory;
        Action action;
        Placement placement = Placement::Fill;
    };
    QHash<QString, Entry> entries_;
    QHash<QString, QPointer<QWidget>> live_;
};

}  // namespace zq
