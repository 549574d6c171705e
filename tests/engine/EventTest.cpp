/*
 * Checks how an event calls, replaces and drops its handlers. Adding a handler yields a token, and
 * that token is what later removes it. Each test builds its own event, with handlers that append
 * to a local list, string or counter, then invokes it and compares the record. The harder cases
 * change or destroy the event from inside one of its own handlers, while a dispatch is still going
 * through the list.
 */
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Event;
using engine::EventToken;

// A token works once: the second Remove returns false and leaves the other handlers alone, so the
// second dispatch adds a2 and c2 but no b2.
TEST(Event, HandlersRunInOrderAndRemoveByToken) {
    Event<int> event;
    std::vector<std::string> calls;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const EventToken b = event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    event.Invoke(1);
    EXPECT_TRUE(event.Remove(b));
    EXPECT_FALSE(event.Remove(b));
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.Count(), 2u);
}

// Both events have had a single Add, so tokens that merely counted per event would be equal here.
// The handler of the second event must survive the foreign token, which leaves calls at 1.
TEST(Event, TokenOfAnotherEventRemovesNothing) {
    Event<> first;
    Event<> second;
    int calls = 0;
    const EventToken token = first.Add([&] { ++calls; });
    second.Add([&] { ++calls; });
    EXPECT_FALSE(second.Remove(token));
    second.Invoke();
    EXPECT_EQ(calls, 1);
}

// Changes made by handlers during a dispatch: removals take effect at once for
// handlers not yet called, additions wait for the next dispatch.
TEST(Event, ChangesDuringDispatch) {
    struct Case {
        const char* name;
        // Runs between handlers "a" and "c"; tokens 0, 1 and 2 belong to "a", this handler and
        // "c".
        std::function<void(Event<>&, std::vector<std::string>&, std::vector<EventToken>&)> secondHandler;
        std::vector<std::string> firstDispatch;
        std::vector<std::string> secondDispatch;
    };
    const std::vector<Case> cases = {
        {"removes itself",
         [](Event<>& e, std::vector<std::string>& calls, std::vector<EventToken>& tokens) {
             calls.push_back("b");
             e.Remove(tokens[1]);
         },
         {"a", "b", "c"},
         {"a", "c"}},
        {"removes the next handler",
         [](Event<>& e, std::vector<std::string>& calls, std::vector<EventToken>& tokens) {
             calls.push_back("b");
             e.Remove(tokens[2]);
         },
         {"a", "b"},
         {"a", "b"}},
        {"adds a handler",
         [](Event<>& e, std::vector<std::string>& calls, std::vector<EventToken>&) {
             calls.push_back("b");
             // The second dispatch comes through here again and adds another handler, which waits
             // in its turn, so "new" shows up once in that list and not twice.
             e.Add([&calls] { calls.push_back("new"); });
         },
         {"a", "b", "c"},
         {"a", "b", "c", "new"}},
        {"assigns a handler",
         [](Event<>& e, std::vector<std::string>& calls, std::vector<EventToken>&) {
             calls.push_back("b");
             // Replaces the list while one of its handlers is running: "c" is dropped before its
             // turn, and the new handler waits for the next dispatch.
             e = [&calls] { calls.push_back("only"); };
         },
         {"a", "b"},
         {"only"}},
        {"clears",
         [](Event<>& e, std::vector<std::string>& calls, std::vector<EventToken>&) {
             calls.push_back("b");
             e.Clear();
         },
         {"a", "b"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::vector<std::string> calls;
        std::vector<EventToken> tokens;
        tokens.push_back(event.Add([&] { calls.push_back("a"); }));
        // The tokens are captured by reference, so when this handler runs the list already holds
        // its own token and that of "c".
        tokens.push_back(event.Add([&] { c.secondHandler(event, calls, tokens); }));
        tokens.push_back(event.Add([&] { calls.push_back("c"); }));
        event.Invoke();
        EXPECT_EQ(calls, c.firstDispatch);
        calls.clear();
        event.Invoke();
        EXPECT_EQ(calls, c.secondDispatch);
    }
}

TEST(Event, AssignReplacesEveryHandler) {
    Event<const std::string&> event;
    std::string seen;
    event.Add([&](const std::string& s) { seen += "old1:" + s; });
    event.Add([&](const std::string& s) { seen += "old2:" + s; });
    event = [&](const std::string& s) { seen += "new:" + s; };
    event.Invoke("x");
    EXPECT_EQ(seen, "new:x");
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, HandlerMayDestroyTheEventItDispatches) {
    auto owner = std::make_unique<Event<>>();
    int calls = 0;
    // The count goes up before the reset because the reset ends the event that holds this lambda;
    // nothing captured is touched afterwards.
    owner->Add([&] {
        ++calls;
        owner.reset();
    });
    owner->Add([&] { ++calls; });
    owner->Invoke();
    // The second handler still ran from the list the dispatch kept alive.
    EXPECT_EQ(calls, 2);
}

}  // namespace
