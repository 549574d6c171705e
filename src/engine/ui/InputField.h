#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Label;

// A one-line text entry. A click focuses it; while focused it takes what the
// keyboard types (Input::TypeText), Backspace deletes the last character and
// Return submits. Text is UTF-8; the character limit counts characters, not
// bytes (0 = no limit). A password field shows its mask character once per
// character instead of the text.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber, EmailAddress, Password, Pin };

    InputField() = default;
    InputField(const InputField&) = default;

    const std::string& Text() const { return m_text; }
    // Cut to the character limit; raises OnValueChanged when the text changes.
    void SetText(std::string text) { Set(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
    int CharacterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return m_contentType; }
    void SetContentType(ContentType type);
    char32_t AsteriskChar() const { return m_asteriskChar; }
    void SetAsteriskChar(char32_t mask);
    bool ShouldHideMobileInput() const { return m_shouldHideMobileInput; }
    void SetShouldHideMobileInput(bool hide) { m_shouldHideMobileInput = hide; }

    // The label that shows the text, and the object shown while it is empty.
    Label* TextComponent() const { return m_textComponent.Get(); }
    void SetTextComponent(Label* label);
    GameObject* Placeholder() const { return m_placeholder.Get(); }
    void SetPlaceholder(GameObject* placeholder);
    // The text as shown: masked for passwords and PINs.
    std::string DisplayText() const;

    UiEvent<const std::string&>& OnValueChanged() { return m_onValueChanged; }
    // Return pressed while focused: OnSubmit, then OnEndEdit.
    UiEvent<const std::string&>& OnSubmit() { return m_onSubmit; }
    // Editing ended (submitted or focus lost).
    UiEvent<const std::string&>& OnEndEdit() { return m_onEndEdit; }

    bool IsFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Types `text` as the keyboard would (only while focused and interactable).
    void Type(const std::string& text);
    void Submit();

    void OnPointerClick(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Set(std::string text, bool notify);
    bool Accepts(char32_t character) const;
    void Refresh();

    std::string m_text;
    int m_characterLimit = 0;
    ContentType m_contentType = ContentType::Standard;
    char32_t m_asteriskChar = U'*';
    bool m_shouldHideMobileInput = false;
    bool m_focused = false;
    Ref<Label> m_textComponent;
    Ref<GameObject> m_placeholder;
    UiEvent<const std::string&> m_onValueChanged;
    UiEvent<const std::string&> m_onSubmit;
    UiEvent<const std::string&> m_onEndEdit;
};

}  // namespace engine
