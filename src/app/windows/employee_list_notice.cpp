/*
 * One notice object for the run, created by the first instance() call.
 */
#include "windows/employee_list_notice.h"

namespace zq {

EmployeeListNotice& EmployeeListNotice::instance()
{
    static EmployeeListNotice notice;
    return notice;
}

}  // namespace zq
