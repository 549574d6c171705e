#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// A row (horizontal) or column (vertical) of children with spacing between
// them. Along the line, children get their preferred sizes when they fit,
// shrink toward their minimum sizes when they do not, and share leftover
// space by their flexible sizes; across it they fill the inner size up to
// their preferred size (or all of it when flexible). Children whose size is
// not controlled keep their own size and are only moved.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return m_spacing; }
    void SetSpacing(float spacing) { m_spacing = spacing; }
    bool ChildControlWidth() const { return m_childControlWidth; }
    void SetChildControlWidth(bool control) { m_childControlWidth = control; }
    bool ChildControlHeight() const { return m_childControlHeight; }
    void SetChildControlHeight(bool control) { m_childControlHeight = control; }
    bool ChildForceExpandWidth() const { return m_childForceExpandWidth; }
    void SetChildForceExpandWidth(bool expand) { m_childForceExpandWidth = expand; }
    bool ChildForceExpandHeight() const { return m_childForceExpandHeight; }
    void SetChildForceExpandHeight(bool expand) { m_childForceExpandHeight = expand; }
    bool ReverseArrangement() const { return m_reverseArrangement; }
    void SetReverseArrangement(bool reverse) { m_reverseArrangement = reverse; }

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical, bool force);

private:
    void GetChildSizes(const GameObject& child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;

    float m_spacing = 0.f;
    bool m_childControlWidth = true;
    bool m_childControlHeight = true;
    bool m_childForceExpandWidth = true;
    bool m_childForceExpandHeight = true;
    bool m_reverseArrangement = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal(bool force) override { SetChildrenAlongAxis(0, false, force); }
    void SetLayoutVertical(bool force) override { SetChildrenAlongAxis(1, false, force); }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal(bool force) override { SetChildrenAlongAxis(0, true, force); }
    void SetLayoutVertical(bool force) override { SetChildrenAlongAxis(1, true, force); }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

}  // namespace engine
