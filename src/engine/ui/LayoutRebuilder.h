#pragma once

namespace engine {

class GameObject;

// The layout pass over one subtree: sizes are gathered children first and
// applied parents first, the horizontal axis completely before the vertical
// one (so a label's height can follow the width its group gave it). Only
// objects active in the hierarchy and enabled components take part.
class LayoutRebuilder {
public:
    // Lays out `root` and everything under it now, writing every value.
    static void ForceRebuildLayoutImmediate(GameObject& root) { Rebuild(root, true); }
    // `force` false: each controller writes only values that changed since it
    // last wrote them (the end-of-frame pass).
    static void Rebuild(GameObject& root, bool force);
};

}  // namespace engine
