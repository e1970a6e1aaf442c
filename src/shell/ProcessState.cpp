/*
 * Keeps the shell's shared state in a function-local static, whose first construction C++ makes
 * thread-safe.
 */
#include "shell/ProcessState.h"

namespace corvane::shell {

TProcessState& ProcessState() {
    static TProcessState state;
    return state;
}

}  // namespace corvane::shell
