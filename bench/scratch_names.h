#pragma once
// The bench's scratch files, each claimed by the one entry that uses it. Two entries
// on one file trip over each other (one replaces the file while the other's
// connections hold it), so a second claim of a name stops the bench before it runs.
#include <QSet>
#include <QString>
#include <stdexcept>

namespace zq::bench {

class ScratchNames {
public:
    // `name` for its first claim; throws std::logic_error naming it on a second one.
    QString claim(const QString& name)
    {
        if (claimed_.contains(name))
            throw std::logic_error("two entries of the bench claim the scratch file " + name.toStdString() +
                                   ": give each its own");
        claimed_.insert(name);
        return name;
    }

private:
    QSet<QString> claimed_;
};

}  // namespace zq::bench
