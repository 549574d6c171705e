#pragma once

#include "data/ProtopopupItem.h"

namespace economy {

// The mails of the mailbox and the start-up popups use the game tables' popup record.
using ProtopopupItem = data::ProtopopupItem;
using ProtopopupType = data::ProtopopupType;

} // namespace economy
