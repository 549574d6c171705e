/*
 * Turns touches into pointer events on UI objects. In the input stage the first enabled system
 * runs Process, which drops pointers without a touch, raycasts each touch, and takes the topmost
 * hit through press, then either release or hover and drag. A target is found by climbing from the
 * hit to the nearest object with an active handler, and Execute then calls the matching components
 * on it. Handlers can destroy objects or disable this system, so pointer state is looked up again
 * by id after events are sent.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The enabled event systems of one engine, in the order they were enabled.
struct EventSystemList {
    std::vector<Ref<EventSystem>> systems;
};

// Calls each matching component that is active at the moment its turn comes, so one that an
// earlier handler destroyed or disabled is skipped. Returns whether any was called; a null target
// gives false.
template <class Handler>
bool Execute(GameObject* target, const std::function<void(Handler&)>& call) {
    if (target == nullptr) {
        return false;
    }
    bool handled = false;
    // Components are collected first: a handler may add or remove components.
    std::vector<Ref<Component>> components;
    for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
        components.emplace_back(target->ComponentAt(i));
    }
    for (const Ref<Component>& ref : components) {
        Component* component = ref.Get();
        if (component == nullptr || !component->IsActiveAndEnabled() || component->IsDestroyPending()) {
            continue;
        }
        if (auto* handler = dynamic_cast<Handler*>(component)) {
            call(*handler);
            handled = true;
        }
    }
    return handled;
}

template <class Handler>
bool HasHandler(const GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (component->IsActiveAndEnabled() && !component->IsDestroyPending() && dynamic_cast<Handler*>(component) != nullptr) {
            return true;
        }
    }
    return false;
}

// The start object itself counts, so a hit on a button's label with no handler of its own goes to
// the button above it. Null in, or no handler up to the top, gives null.
template <class Handler>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* object = start; object != nullptr; object = object->Parent()) {
        if (HasHandler<Handler>(*object)) {
            return object;
        }
    }
    return nullptr;
}

// Finds the nearest shared ancestor, which can be a or b itself: for a parent and its child it is
// the parent. Null when either is null or they are in separate trees.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x != nullptr; x = x->Parent()) {
        for (GameObject* y = b; y != nullptr; y = y->Parent()) {
            if (x == y) {
                return x;
            }
        }
    }
    return nullptr;
}

bool IsBetter(const RaycastResult& a, const RaycastResult& b) { return DrawsAbove(a.Order(), b.Order()); }

}  // namespace

EventSystem* EventSystem::Current(Engine& engine) {
    EventSystemList& list = engine.Services().Get<EventSystemList>();
    std::erase_if(list.systems, [](const Ref<EventSystem>& ref) { return !ref; });
    // The front entry has been enabled the longest; when it is disabled the next one takes over.
    return list.systems.empty() ? nullptr : list.systems.front().Get();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Engine& engine, Vector2 screenPosition) {
    std::vector<const GraphicRaycaster*> raycasters;
    std::unordered_map<int, int> order;  // instance id -> hierarchy index; looked up only
    int index = 0;
    engine.VisitObjects(false, [&](GameObject& object) {
        // Objects are numbered in walk order, so a later one gets the higher index and lies above
        // an earlier one when the rest of the order is equal.
        order[object.InstanceId()] = index++;
        for (const GraphicRaycaster* raycaster : object.GetComponents<GraphicRaycaster>()) {
            if (raycaster->IsActiveAndEnabled()) {
                raycasters.push_back(raycaster);
            }
        }
        return true;
    });
    std::vector<RaycastResult> results;
    for (const GraphicRaycaster* raycaster : raycasters) {
        raycaster->Raycast(screenPosition, results);
    }
    for (RaycastResult& result : results) {
        if (GameObject* object = result.gameObject.Get()) {
            auto it = order.find(object->InstanceId());
            result.hierarchyIndex = it != order.end() ? it->second : 0;
        }
    }
    std::stable_sort(results.begin(), results.end(), IsBetter);
    return results;
}

void EventSystem::OnEnable() {
    Engine& engine = GetEngine();
    Input::Of(engine);  // the feed advances before this system routes it
    EventSystemList& list = engine.Services().Get<EventSystemList>();
    list.systems.emplace_back(this);
    m_stageToken = engine.AddStageHandler(FrameStage::Input, [this] {
        // Each enabled system has its own handler, but only the current one acts, so a touch isn't
        // processed twice.
        if (Current(GetEngine()) == this) {
            Process();
        }
    });
}

void EventSystem::OnDisable() {
    Engine& engine = GetEngine();
    engine.RemoveStageHandler(m_stageToken);
    m_stageToken = {};
    std::erase(engine.Services().Get<EventSystemList>().systems, Ref<EventSystem>(this));
    // Pointers that were down are dropped without events: their objects may be gone.
    m_pointers.clear();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = PointerData(pointerId);
    return data != nullptr && data->pointerEnter;
}

bool EventSystem::IsPointerOverGameObject() const {
    return std::any_of(m_pointers.begin(), m_pointers.end(), [](const Pointer& p) { return static_cast<bool>(p.data.pointerEnter); });
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    for (const Pointer& pointer : m_pointers) {
        if (pointer.data.pointerId == pointerId) {
            return &pointer.data;
        }
    }
    return nullptr;
}

// Finds the state of a finger or makes a blank one. A handler may disable the system, which clears
// m_pointers and leaves held references dangling; looking the pointer up again by id then yields a
// blank entry instead.
EventSystem::Pointer& EventSystem::PointerFor(int pointerId) {
    for (Pointer& pointer : m_pointers) {
        if (pointer.data.pointerId == pointerId) {
            return pointer;
        }
    }
    m_pointers.emplace_back();
    m_pointers.back().data.pointerId = pointerId;
    return m_pointers.back();
}

void EventSystem::Process() {
    Engine& engine = GetEngine();
    const std::vector<Touch> touches = Input::Of(engine).Touches();
    // Pointers whose finger vanished without an end (an input reset) are dropped.
    std::erase_if(m_pointers, [&touches](const Pointer& pointer) {
        return std::none_of(touches.begin(), touches.end(), [&pointer](const Touch& t) { return t.fingerId == pointer.data.pointerId; });
    });
    for (const Touch& touch : touches) {
        const Ref<EventSystem> self(this);
        {
            Pointer& pointer = PointerFor(touch.fingerId);
            pointer.data.delta = touch.phase == TouchPhase::Began ? Vector2{} : touch.position - pointer.data.position;
            pointer.data.position = touch.position;
        }
        const std::vector<RaycastResult> hits = RaycastAll(engine, touch.position);
        GameObject* current = hits.empty() ? nullptr : hits.front().gameObject.Get();
        // Handlers may disable this system; each step re-finds its pointer.
        auto alive = [&] { return self && IsActiveAndEnabled(); };
        PointerFor(touch.fingerId).data.pointerCurrentRaycast = current;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (touch.phase == TouchPhase::Began) {
            ProcessPress(PointerFor(touch.fingerId), current);
        }
        if (!alive()) {
            return;
        }
        // A finished touch skips hover and drag: ProcessRelease already sends the exits, and the
        // entry is then removed so a reused finger id starts blank.
        if (released) {
            ProcessRelease(PointerFor(touch.fingerId), current, touch.phase == TouchPhase::Canceled);
            if (!alive()) {
                return;
            }
            std::erase_if(m_pointers, [&touch](const Pointer& p) { return p.data.pointerId == touch.fingerId; });
        } else {
            HandlePointerExitAndEnter(PointerFor(touch.fingerId), current);
            if (!alive()) {
                return;
            }
            ProcessDrag(PointerFor(touch.fingerId));
            if (!alive()) {
                return;
            }
        }
    }
}

void EventSystem::ProcessPress(Pointer& pointer, GameObject* current) {
    PointerEventData& data = pointer.data;
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.pressPosition = data.position;
    const int id = data.pointerId;
    // Enter events go out before the press, so an object is hovered by the time it gets
    // OnPointerDown.
    if (data.pointerEnter.Get() != current) {
        HandlePointerExitAndEnter(pointer, current);
    }
    const Ref<GameObject> currentRef(current);
    GameObject* pressed = GetEventHandler<IPointerDownHandler>(current);
    Execute<IPointerDownHandler>(pressed, [this, id](IPointerDownHandler& h) { h.OnPointerDown(PointerFor(id).data); });
    Pointer& after = PointerFor(id);
    // Looked up after the down handlers through the Ref, so an object they destroyed gives null.
    GameObject* click = GetEventHandler<IPointerClickHandler>(currentRef.Get());
    // With no down handler at or above the hit, the click handler counts as the pressed object,
    // and the up event is later sent to it.
    if (pressed == nullptr) {
        pressed = click;
    }
    const float now = GetEngine().Clock().UnscaledTime();
    if (pressed != nullptr && after.lastPress.Get() == pressed && now - after.data.clickTime < 0.3f) {
        ++after.data.clickCount;
    } else {
        after.data.clickCount = 1;
    }
    after.data.clickTime = now;
    after.lastPress = pressed;
    after.data.pointerPress = pressed;
    after.data.rawPointerPress = currentRef;
    after.data.pointerClick = click;
    after.data.pointerDrag = GetEventHandler<IDragHandler>(currentRef.Get());
}

// The order is up, click, end drag, then exit. A canceled touch loses only the click.
void EventSystem::ProcessRelease(Pointer& pointer, GameObject* current, bool canceled) {
    const int id = pointer.data.pointerId;
    const Ref<GameObject> currentRef(current);
    Execute<IPointerUpHandler>(pointer.data.pointerPress.Get(), [this, id](IPointerUpHandler& h) { h.OnPointerUp(PointerFor(id).data); });
    {
        Pointer& after = PointerFor(id);
        GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(currentRef.Get());
        GameObject* click = after.data.pointerClick.Get();
        // The release must climb to the same click handler as the press: down on a button's label
        // and up on its icon clicks, up outside the button doesn't. eligibleForClick is false once
        // a drag has taken the press over.
        if (!canceled && click != nullptr && click == clickHandler && after.data.eligibleForClick) {
            Execute<IPointerClickHandler>(click, [this, id](IPointerClickHandler& h) { h.OnPointerClick(PointerFor(id).data); });
        }
    }
    {
        Pointer& after = PointerFor(id);
        if (after.data.dragging) {
            Execute<IEndDragHandler>(after.data.pointerDrag.Get(), [this, id](IEndDragHandler& h) { h.OnEndDrag(PointerFor(id).data); });
        }
    }
    Pointer& after = PointerFor(id);
    after.data.pointerPress = nullptr;
    after.data.rawPointerPress = nullptr;
    after.data.pointerClick = nullptr;
    after.data.eligibleForClick = false;
    after.data.dragging = false;
    after.data.pointerDrag = nullptr;
    HandlePointerExitAndEnter(after, nullptr);
}

void EventSystem::ProcessDrag(Pointer& pointer) {
    const int id = pointer.data.pointerId;
    PointerEventData& data = pointer.data;
    if (!data.pointerDrag) {
        return;
    }
    bool justBegan = false;
    // The distance is from the press position, not from the last frame: with a threshold of 10,
    // two moves of (3, 4) add up to (6, 8), whose length of 10 starts the drag.
    if (!data.dragging && (data.position - data.pressPosition).Length() >= m_dragThreshold) {
        Execute<IBeginDragHandler>(data.pointerDrag.Get(), [this, id](IBeginDragHandler& h) { h.OnBeginDrag(PointerFor(id).data); });
        // Set after the handlers, so OnBeginDrag still sees dragging as false.
        PointerFor(id).data.dragging = true;
        justBegan = true;
    }
    PointerEventData& after = PointerFor(id).data;
    if (!after.dragging) {
        return;
    }
    // When another object handles the drag, as with a list scrolled by a finger that landed on a
    // button, the pressed object gets its up event now and loses the click. On later frames
    // pointerPress is null and Execute does nothing.
    if (after.pointerPress.Get() != after.pointerDrag.Get()) {
        GameObject* press = after.pointerPress.Get();
        Execute<IPointerUpHandler>(press, [this, id](IPointerUpHandler& h) { h.OnPointerUp(PointerFor(id).data); });
        PointerEventData& again = PointerFor(id).data;
        again.eligibleForClick = false;
        again.pointerPress = nullptr;
        again.rawPointerPress = nullptr;
    }
    PointerEventData& last = PointerFor(id).data;
    // A resting finger sends no OnDrag, except on the frame the drag begins.
    if (justBegan || last.delta != Vector2{}) {
        Execute<IDragHandler>(last.pointerDrag.Get(), [this, id](IDragHandler& h) { h.OnDrag(PointerFor(id).data); });
    }
}

void EventSystem::HandlePointerExitAndEnter(Pointer& pointer, GameObject* newEnter) {
    const int id = pointer.data.pointerId;
    const Ref<GameObject> newRef(newEnter);
    // With no new target, or an old one that is unset or destroyed, there is no chain to compare,
    // so everything in hovered is exited. The list is copied and cleared first because handlers
    // may change it.
    if (newEnter == nullptr || !pointer.data.pointerEnter) {
        const std::vector<Ref<GameObject>> hovered = pointer.hovered;
        pointer.hovered.clear();
        for (const Ref<GameObject>& object : hovered) {
            Execute<IPointerExitHandler>(object.Get(), [this, id](IPointerExitHandler& h) { h.OnPointerExit(PointerFor(id).data); });
        }
        if (!newRef) {
            PointerFor(id).data.pointerEnter = nullptr;
            return;
        }
    }
    Pointer& state = PointerFor(id);
    GameObject* oldEnter = state.data.pointerEnter.Get();
    if (oldEnter == newRef.Get()) {
        return;
    }
    // Shared ancestors get no events: moving from panel/a/label to panel/b exits label and a,
    // enters b and leaves panel hovered.
    GameObject* commonRoot = CommonRoot(oldEnter, newRef.Get());
    const Ref<GameObject> commonRef(commonRoot);
    // Exits: from the old object up to (not including) the common root.
    std::vector<Ref<GameObject>> leaving;
    for (GameObject* t = oldEnter; t != nullptr && t != commonRoot; t = t->Parent()) {
        leaving.emplace_back(t);
    }
    for (const Ref<GameObject>& object : leaving) {
        std::erase(PointerFor(id).hovered, object);
        Execute<IPointerExitHandler>(object.Get(), [this, id](IPointerExitHandler& h) { h.OnPointerExit(PointerFor(id).data); });
    }
    PointerFor(id).data.pointerEnter = newRef;
    std::vector<Ref<GameObject>> entering;
    // Collected from the new object upward, before the enter handlers run and can change the
    // parents. With a null common root the climb goes to the top.
    for (GameObject* t = newRef.Get(); t != nullptr && t != commonRef.Get(); t = t->Parent()) {
        entering.emplace_back(t);
    }
    for (const Ref<GameObject>& object : entering) {
        PointerFor(id).hovered.push_back(object);
        Execute<IPointerEnterHandler>(object.Get(), [this, id](IPointerEnterHandler& h) { h.OnPointerEnter(PointerFor(id).data); });
    }
}

}  // namespace engine
