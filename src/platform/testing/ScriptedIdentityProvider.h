#pragma once

#include <deque>
#include <functional>
#include <vector>

namespace platform {

// What the scripted identity providers share: the completions they owe, run only
// from Poll, in call order. Work queued by a completion runs on a later Poll, as
// an SDK's callback would arrive on a later frame.
class ScriptedIdentityProvider {
public:
    // Runs the completions due; answers how many ran.
    int Poll() {
        std::vector<std::function<void()>> due = std::move(m_due);
        m_due.clear();
        for (const auto& run : due) {
            run();
        }
        return static_cast<int>(due.size());
    }

protected:
    ~ScriptedIdentityProvider() = default;

    void Later(std::function<void()> work) { m_due.push_back(std::move(work)); }

    // The next scripted answer, or `otherwise` when the script has run out.
    template <class Answer>
    static Answer TakeNext(std::deque<Answer>& script, Answer otherwise) {
        if (script.empty()) {
            return otherwise;
        }
        Answer next = std::move(script.front());
        script.pop_front();
        return next;
    }

private:
    std::vector<std::function<void()>> m_due;
};

}  // namespace platform
