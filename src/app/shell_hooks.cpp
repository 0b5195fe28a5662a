#include "shell_hooks.h"

namespace zq {

ShellHooks& ShellHooks::instance()
{
    static ShellHooks hooks;
    return hooks;
}

}  // namespace zq
