#pragma once

// The schema's package of shared core definitions. It declares no message and no
// enumeration yet; the namespace stands so that the schema's layout stays whole.
namespace analytics::core {}
