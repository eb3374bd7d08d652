// The bytes of "Command.cfg": the layer tab strip's state, then the command hub's, closed by a
// check (a tag and the CRC-32 of every byte before it) so that damage anywhere, a single flipped
// bit included, is found before any setting changes. A file without the check, as earlier
// versions wrote it, is read as it stands, but must end where the hub's state ends.
#pragma once

#include "platform/afx/String.h"

#include <cstddef>
#include <vector>

class CKxTabWnd;
class COrdvale;

// Larger than any configuration the program writes by far; a larger file is damaged.
constexpr size_t kMaxCommandConfigBytes = size_t(1) << 20;

// What the frame writes: the strip's state, the hub's (when there is a hub) and the check.
std::vector<BYTE> KxStoreCommandConfig(CKxTabWnd& tabs, COrdvale* hub);
// Applies a file's bytes to the strip and the hub, whole or not at all: FALSE, with the reason
// in why, when they are damaged, and every setting is then as it was.
BOOL KxLoadCommandConfig(const BYTE* data, size_t size, CKxTabWnd& tabs, COrdvale* hub, CString& why);
