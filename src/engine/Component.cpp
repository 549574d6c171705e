/*
 * Ties a component to its game object and passes its routines and timers to the engine's shared
 * schedulers, with the component as their owner so that they can be stopped by owner. New work is
 * refused once teardown has begun, while stopping and cancelling need only a game object. Without
 * a game object the routine and timer calls do nothing, but GetEngine and Name dereference it and
 * must not be called then.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace engine {

// Takes over only the base part and the enabled flag; the game object, teardown flags and other
// members of this class start from their defaults, so a copy is not attached to the source's
// object.
Component::Component(const Component& other) : EngineObject(other), m_enabled(other.m_enabled) {}

Component::~Component() {
    // The engine has normally released everything when it freed the component;
    // this only guards against a frame or timer outliving it.
    if (m_gameObject != nullptr) {
        m_gameObject->GetEngine().ReleaseComponentWork(*this);
    }
}

Engine& Component::GetEngine() const { return m_gameObject->GetEngine(); }

const std::string& Component::Name() const { return m_gameObject->Name(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    // An unattached component only remembers the flag, as there is no engine to tell yet.
    if (m_gameObject != nullptr) {
        GetEngine().RefreshComponent(*this);
    }
}

bool Component::IsDestroyPending() const { return m_destroyPending || (m_gameObject != nullptr && m_gameObject->IsDestroyPending()); }

// Gives the dynamic type, so a derived class is named without overriding anything. __cxa_demangle
// allocates with malloc, hence std::free as the deleter; if it fails, the mangled name is
// returned.
std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

// An invalid routine or a missing game object gives an empty handle silently; an owner that is
// inactive, disabled or going away gives one with a warning. Callers must not assume that the
// routine runs.
RoutineHandle Component::StartCoroutine(Routine routine, std::string name) {
    if (!routine.IsValid() || m_gameObject == nullptr) {
        return {};
    }
    if (!m_enabled || !m_gameObject->ActiveInHierarchy() || IsDestroyPending() || m_tearingDown || m_destroyHooked) {
        logging::Logger::Instance().Warning("Routine '" + name + "' not started: '" + m_gameObject->Path() + "' (" + TypeName() +
                                            ") is inactive, disabled or being destroyed");
        return {};
    }
    return GetEngine().m_routines.Start(*this, std::move(routine), std::move(name));
}

void Component::StopCoroutine(const RoutineHandle& routine) {
    if (m_gameObject != nullptr) {
        GetEngine().m_routines.Stop(routine);
    }
}

void Component::StopCoroutine(std::string_view name) {
    if (m_gameObject != nullptr) {
        GetEngine().m_routines.StopNamed(*this, name);
    }
}

void Component::StopAllCoroutines() {
    if (m_gameObject != nullptr) {
        GetEngine().m_routines.StopAllOwnedBy(*this);
    }
}

// Unlike StartCoroutine, this accepts a disabled component or an inactive object. A call during
// teardown is dropped without a log line.
void Component::Invoke(std::string name, float delaySeconds, std::function<void()> action) {
    if (m_gameObject == nullptr || m_tearingDown || m_destroyHooked) {
        return;
    }
    // The period of 0 marks a timer that fires once.
    GetEngine().m_timers.Schedule(*this, std::move(name), delaySeconds, 0.f, std::move(action));
}

void Component::InvokeRepeating(std::string name, float delaySeconds, float periodSeconds, std::function<void()> action) {
    if (m_gameObject == nullptr || m_tearingDown || m_destroyHooked) {
        return;
    }
    // Written as a negated comparison so that NaN is rejected along with 0 and negative periods.
    if (!(periodSeconds > 0.f)) {
        // A period of 0 would fire without end within one frame.
        logging::Logger::Instance().Error("InvokeRepeating '" + name + "' on '" + m_gameObject->Path() + "' (" + TypeName() +
                                          "): the period must be positive; not scheduled");
        return;
    }
    GetEngine().m_timers.Schedule(*this, std::move(name), delaySeconds, periodSeconds, std::move(action));
}

void Component::CancelInvoke(std::string_view name) {
    if (m_gameObject != nullptr) {
        GetEngine().m_timers.Cancel(*this, name);
    }
}

void Component::CancelInvoke() {
    if (m_gameObject != nullptr) {
        GetEngine().m_timers.CancelAll(*this);
    }
}

bool Component::IsInvoking(std::string_view name) const { return m_gameObject != nullptr && GetEngine().m_timers.IsScheduled(*this, name); }

bool Component::IsInvoking() const { return m_gameObject != nullptr && GetEngine().m_timers.IsAnyScheduled(*this); }

// A null result means the type has no copy of its own to offer; types that can be copied override
// this.
std::unique_ptr<Component> Component::Clone() const { return nullptr; }

void Component::RemapReferences(const CloneMap& map) { (void)map; }

}  // namespace engine
