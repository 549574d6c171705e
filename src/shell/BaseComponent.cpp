/*
 * Finds out from run-time type information whether a class derives directly from
 * engine::Component, and clears a component's declared references when it is destroyed.
 */
#include "shell/BaseComponent.h"

#include <cxxabi.h>

#include <exception>
#include <string>
#include <typeinfo>

#include "logging/Console.h"

namespace shell {

bool DerivesDirectlyFromComponent(const std::type_info& declared) {
    // The C++ ABI's class type information lists a class's direct bases: one
    // for single inheritance, several (with their offsets) otherwise.
    const std::type_info& component = typeid(engine::Component);
    // The type_info object's own class tells the kind of inheritance: this one stands for a single
    // public, non-virtual base. A class without bases matches neither cast and gives false.
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&declared)) {
        return *single->__base_type == component;
    }
    if (const auto* several = dynamic_cast<const abi::__vmi_class_type_info*>(&declared)) {
        for (unsigned int i = 0; i < several->__base_count; ++i) {
            if (*several->__base_info[i].__base_type == component) {
                return true;
            }
        }
    }
    return false;
}

void BaseComponent::OnDestroy() {
    std::string message;
    try {
        AssetFields fields;
        DeclareAssetFields(fields);
        // Success leaves here; the console lines below are reached after an exception alone.
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "unknown exception";
    }
    logging::Console::WriteLine("Exception in Base destructor " + GetGameObject().Name());
    logging::Console::WriteLine(message);
}

}  // namespace shell
