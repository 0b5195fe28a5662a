#pragma once
// Told whenever the employees were added, renamed or deleted, so that a window listing
// them (the rights editor) reads them again. Every open listener hears it, and a
// listener that closes is dropped with its connection.
#include <QObject>

namespace zq {

class EmployeeListNotice : public QObject {
    Q_OBJECT
public:
    static EmployeeListNotice& instance();

signals:
    void changed();
};

}  // namespace zq
