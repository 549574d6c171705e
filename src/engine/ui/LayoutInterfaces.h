#pragma once

namespace engine {

// What a component tells the layout pass about the size its object wants.
// Values are canvas units; a negative value means "no opinion". Among the
// enabled components of one object the highest priority with an opinion wins,
// and within a priority the largest value.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called children first, before sizes are read: horizontal, then vertical.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1.f; }
    virtual float PreferredWidth() const { return -1.f; }
    virtual float FlexibleWidth() const { return -1.f; }
    virtual float MinHeight() const { return -1.f; }
    virtual float PreferredHeight() const { return -1.f; }
    virtual float FlexibleHeight() const { return -1.f; }
    virtual int LayoutPriority() const { return 0; }
};

// A component that sets rectangles during the layout pass: a layout group sets
// its children's, a self controller (content-size fitter) its own. Parents run
// before children, self controllers before the others of the same object.
// `force`: write every value even when it equals the one written last (see
// LayoutRebuilder).
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal(bool force) = 0;
    virtual void SetLayoutVertical(bool force) = 0;
    virtual bool IsSelfController() const { return false; }
};

}  // namespace engine
