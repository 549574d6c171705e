#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"

namespace engine {

// A headless line drawer: the points of a polyline, in world space or in the
// object's local space, with widths and colours from start to end. It starts
// with two points, (0, 0, 0) and (0, 0, 1), in world space, 1 unit wide.
class LineRenderer : public Component {
public:
    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    // New points are (0, 0, 0); a negative count is taken as 0.
    void SetPositionCount(int count);
    // An index outside 0..PositionCount-1 is logged and ignored (reads (0, 0, 0)).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // Replaces every point; the count follows.
    void SetPositions(std::vector<Vector3> positions) { m_positions = std::move(positions); }
    const std::vector<Vector3>& Positions() const { return m_positions; }
    // The point in world space, whichever space the line uses.
    Vector3 WorldPosition(int index) const;

    bool UseWorldSpace() const { return m_useWorldSpace; }
    void SetUseWorldSpace(bool useWorldSpace) { m_useWorldSpace = useWorldSpace; }

    // Widths in world units.
    float StartWidth() const { return m_startWidth; }
    void SetStartWidth(float width) { m_startWidth = width; }
    float EndWidth() const { return m_endWidth; }
    void SetEndWidth(float width) { m_endWidth = width; }
    Color StartColor() const { return m_startColor; }
    void SetStartColor(Color color) { m_startColor = color; }
    Color EndColor() const { return m_endColor; }
    void SetEndColor(Color color) { m_endColor = color; }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<LineRenderer>(*this); }

private:
    bool InRange(int index) const { return index >= 0 && index < PositionCount(); }

    std::vector<Vector3> m_positions{Vector3{0.f, 0.f, 0.f}, Vector3{0.f, 0.f, 1.f}};
    bool m_useWorldSpace = true;
    float m_startWidth = 1.f;
    float m_endWidth = 1.f;
    Color m_startColor;
    Color m_endColor;
};

}  // namespace engine
