#pragma once

#include <functional>

namespace qz {

// Runs `done` once the user's current action has ended: when the event loop
// that was running at the call has control again. The modal boxes the action
// opens run loops of their own and do not end it. With no event loop running
// there is no user action: nothing is scheduled and the answer is false.
bool afterCurrentAction(std::function<void()> done);

} // namespace qz
