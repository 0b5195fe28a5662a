#pragma once
// Factories of the windows that menu items open, filled at start-up by every
// layer (main.cpp), so the main window opens windows of higher layers without
// including them. A menu item with no registered factory stays disabled.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zq {

class WindowRegistry {
public:
    // Builds the window; the main window places it, shows it and frees it on close.
    using Factory = std::function<QWidget*()>;

    static WindowRegistry& instance();

    // `menuItem` is the objectName of the menu item (e.g. "XT_XTSZ").
    void add(const QString& menuItem, Factory factory);
    bool has(const QString& menuItem) const;
    Factory factory(const QString& menuItem) const;
    QStringList menuItems() const;
    void clear();

private:
    QHash<QString, Factory> factories_;
};

}  // namespace zq
