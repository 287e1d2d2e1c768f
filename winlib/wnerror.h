// The error box: a centred double-bordered "Problem" window that waits for a key.
#pragma once

// lines: message lines ended by a null pointer.
void WnError(const char* const* lines);
