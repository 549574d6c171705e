#pragma once

// The image component lives with the rest of the UI model.
#include "engine/ui/Image.h"
