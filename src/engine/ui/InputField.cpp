/*
 * Holds the text of an entry field and keeps its label and placeholder in step with it. Typed
 * keys, Backspace and direct setters all end in Set, which cuts to the character limit, refreshes
 * the display and then raises the change event. Focus gates the keyboard path: a click turns it
 * on, while submitting or disabling turns it off and raises OnEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Utf8.h"

namespace engine {

std::unique_ptr<Component> InputField::Clone() const {
    auto copy = std::make_unique<InputField>(*this);
    // The copy starts unfocused, so two fields do not take the same keystrokes.
    copy->m_focused = false;
    return copy;
}

void InputField::SetCharacterLimit(int limit) {
    m_characterLimit = limit < 0 ? 0 : limit;
    // Setting the text to itself applies the new limit: with "abcdef" and limit 4 it becomes
    // "abcd" and listeners are told.
    Set(m_text, true);
}

void InputField::SetContentType(ContentType type) {
    m_contentType = type;
    Refresh();
}

void InputField::SetAsteriskChar(char32_t mask) {
    m_asteriskChar = mask;
    Refresh();
}

void InputField::SetTextComponent(Label* label) {
    m_textComponent = label;
    Refresh();
}

void InputField::SetPlaceholder(GameObject* placeholder) {
    m_placeholder = placeholder;
    Refresh();
}

std::string InputField::DisplayText() const {
    if (m_contentType != ContentType::Password && m_contentType != ContentType::Pin) {
        return m_text;
    }
    std::string masked;
    // Counts decoded characters, not bytes, so a two-byte letter gives one mask character.
    const std::size_t count = Utf8::Decode(m_text).size();
    for (std::size_t i = 0; i < count; ++i) {
        Utf8::Append(masked, m_asteriskChar);
    }
    return masked;
}

void InputField::Set(std::string text, bool notify) {
    if (m_characterLimit > 0) {
        std::vector<char32_t> characters = Utf8::Decode(text);
        if (characters.size() > static_cast<std::size_t>(m_characterLimit)) {
            characters.resize(static_cast<std::size_t>(m_characterLimit));
            text = Utf8::Encode(characters);
        }
    }
    // Compared after the cut, so input that differs only beyond the limit raises no event. The
    // display is still refreshed.
    if (text == m_text) {
        Refresh();
        return;
    }
    m_text = std::move(text);
    // Runs before the event so that listeners find the label and placeholder already up to date.
    Refresh();
    if (notify) {
        m_onValueChanged.Invoke(m_text);
    }
}

// Filters typed characters only; text given to SetText is not checked against the content type.
bool InputField::Accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7F) {
        return false;  // control characters never enter the text
    }
    switch (m_contentType) {
        case ContentType::IntegerNumber:
            return (c >= U'0' && c <= U'9') || (c == U'-' && m_text.empty());
        case ContentType::Pin:
            return c >= U'0' && c <= U'9';
        case ContentType::EmailAddress:
            return c != U' ';
        case ContentType::Standard:
        case ContentType::Password:
            return true;
    }
    return true;
}

void InputField::Refresh() {
    if (Label* label = m_textComponent.Get()) {
        label->SetText(DisplayText());
    }
    if (GameObject* placeholder = m_placeholder.Get()) {
        placeholder->SetActive(m_text.empty());
    }
}

void InputField::ActivateInputField() {
    if (IsInteractable()) {
        m_focused = true;
    }
}

void InputField::DeactivateInputField() {
    if (!m_focused) {
        return;
    }
    // Cleared before the event, so a handler that calls this again returns early and OnEndEdit is
    // raised once.
    m_focused = false;
    const std::string text = m_text;
    m_onEndEdit.Invoke(text);
}

void InputField::Type(const std::string& typed) {
    if (!m_focused || !IsInteractable()) {
        return;
    }
    std::vector<char32_t> characters = Utf8::Decode(m_text);
    for (char32_t c : Utf8::Decode(typed)) {
        // With limit 5 and text "abcd", typing "xyz" gives "abcdx". The single SetText after the
        // loop means at most one change event per call.
        if (m_characterLimit > 0 && characters.size() >= static_cast<std::size_t>(m_characterLimit)) {
            break;
        }
        if (Accepts(c)) {
            characters.push_back(c);
        }
    }
    SetText(Utf8::Encode(characters));
}

void InputField::Submit() {
    if (!m_focused) {
        return;
    }
    // A copy, so listeners get the submitted text even if one of them changes the field.
    const std::string text = m_text;
    m_onSubmit.Invoke(text);
    DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::Update() {
    if (!m_focused) {
        return;
    }
    Input& input = Input::Of(GetEngine());
    // Typed text goes first, then Backspace, then Return, so characters arriving in the same frame
    // as Return are part of what is submitted.
    if (!input.InputString().empty()) {
        Type(input.InputString());
    }
    if (input.GetKeyDown(KeyCode::Backspace) && !m_text.empty()) {
        std::vector<char32_t> characters = Utf8::Decode(m_text);
        characters.pop_back();
        SetText(Utf8::Encode(characters));
    }
    if (input.GetKeyDown(KeyCode::Return)) {
        Submit();
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    // Points a cloned field at the label and placeholder that the map gives for the source's own.
    m_textComponent = map.Remap(m_textComponent);
    m_placeholder = map.Remap(m_placeholder);
}

}  // namespace engine
