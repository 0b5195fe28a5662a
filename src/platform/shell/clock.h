#pragma once
// Today and now, through one replaceable service so that tests can set the date.
#include <QDate>
#include <QDateTime>

namespace zq {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const { return QDate::currentDate(); }
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    static Clock& instance();
    // Replaces the service (not owned); nullptr restores the system clock.
    static void setInstance(Clock* clock);
};

// A clock that stands still at a set moment (tests).
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime moment) : moment_(std::move(moment)) {}
    QDate today() const override { return moment_.date(); }
    QDateTime now() const override { return moment_; }
    void set(const QDateTime& moment) { moment_ = moment; }

private:
    QDateTime moment_;
};

}  // namespace zq
