#include "shell/BaseComponent.h"

#include <exception>
#include <string>

#include "logging/Console.h"

namespace shell {

void BaseComponent::OnDestroy() {
    std::string message;
    try {
        AssetFields fields;
        DeclareAssetFields(fields);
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
