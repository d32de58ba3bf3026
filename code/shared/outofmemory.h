// The process-wide out-of-memory flag: a failed allocation anywhere raises it, and the entry
// point then refuses new instances, since a host that is out of memory is better told early.
#pragma once

namespace drubel {

void setOutOfMemory();
bool outOfMemory();

}  // namespace drubel
