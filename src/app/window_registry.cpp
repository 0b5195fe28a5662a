/*
 * Keeps one entry per menu item, keyed by the upper-cased objectName, so every lookup ignores
 * case. Live windows are held separately by QPointer. add and addAction fill different fields of
 * the same entry, so one item can carry both a factory and an action without either call erasing
 * the other.
 */
#include "window_registry.h"

namespace zq {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString& menuItem, Factory factory, Placement placement)
{
    Entry& entry = entries_[menuItem.toUpper()];
    entry.factory = std::move(factory);
    entry.placement = placement;
}

void WindowRegistry::addAction(const QString& menuItem, Action action)
{
    entries_[menuItem.toUpper()].action = std::move(action);
}

bool WindowRegistry::has(const QString& menuItem) const
{
    const auto it = entries_.constFind(menuItem.toUpper());
    // An entry made only by addAction exists but has an empty factory, so has answers false for
    // it.
    return it != entries_.constEnd() && it->factory;
}

bool WindowRegistry::hasAction(const QString& menuItem) const
{
    const auto it = entries_.constFind(menuItem.toUpper());
    return it != entries_.constEnd() && it->action;
}

WindowRegistry::Factory WindowRegistry::factory(const QString& menuItem) const
{
    // An unknown item yields a default Entry: an empty Factory here, and Placement::Fill from
    // placement().
    return entries_.value(menuItem.toUpper()).factory;
}

WindowRegistry::Action WindowRegistry::action(const QString& menuItem) const
{
    return entries_.value(menuItem.toUpper()).action;
}

Placement WindowRegistry::placement(const QString& menuItem) const
{
    return entries_.value(menuItem.toUpper()).placement;
}

QStringList WindowRegistry::menuItems() const
{
    return entries_.keys();
}

QWidget* WindowRegistry::live(const QString& menuItem) const
{
    // The QPointer turns null once the window is destroyed, so a closed window reads as none
    // without a call to setLive.
    return live_.value(menuItem.toUpper()).data();
}

void WindowRegistry::setLive(const QString& menuItem, QWidget* window)
{
    if (window)
        live_.insert(menuItem.toUpper(), window);
    else
        live_.remove(menuItem.toUpper());
}

void WindowRegistry::clear()
{
    entries_.clear();
    live_.clear();
}

}  // namespace zq
