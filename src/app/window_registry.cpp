#include "window_registry.h"

namespace zq {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString& menuItem, Factory factory)
{
    factories_.insert(menuItem.toUpper(), std::move(factory));
}

bool WindowRegistry::has(const QString& menuItem) const
{
    return factories_.contains(menuItem.toUpper());
}

WindowRegistry::Factory WindowRegistry::factory(const QString& menuItem) const
{
    return factories_.value(menuItem.toUpper());
}

QStringList WindowRegistry::menuItems() const
{
    return factories_.keys();
}

void WindowRegistry::clear()
{
    factories_.clear();
}

}  // namespace zq
