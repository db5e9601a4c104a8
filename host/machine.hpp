// The host's description of the machine.
#pragma once

namespace zav {

// Sets what is quick to find out, and leaves the rest until somebody asks for it.
void offer_machine_description();

void free_machine_description();

}  // namespace zav
