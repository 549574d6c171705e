#pragma once

#include <map>
#include <string>
#include <vector>

#include "economy/PurchaseCommandSender.h"
#include "economy/PurchaseData.h"
#include "json/Json.h"

namespace economy {

// The backend's side of "notify-payment" as the tests need it: each transaction id is
// granted once; repeats are answered 200 with no second grant.
struct FakePaymentBackend {
    std::map<std::string, int> grants;

    int TotalGrants() const {
        int total = 0;
        for (const auto& [id, count] : grants) total += count;
        return total;
    }
    // Grants (once) and answers the reply text.
    std::string Apply(const std::string& argumentsJson) {
        PurchaseData data;
        if (json::Read(argumentsJson, data)) {
            int& count = grants[data.purchasedProduct.transactionID];
            if (count == 0) count = 1;
        }
        return R"({"result":1,"profile":null,"meta":"{\"Currencies\":{\"Gems\":100}}","es":[]})";
    }
};

// Keeps every purchase command; the test answers them when it chooses.
class ScriptedPurchaseSender final : public PurchaseCommandSender {
public:
    struct Sent {
        std::string command;
        std::string argumentsJson;
        std::string eventText;
        Completion onComplete;
        bool answered = false;
    };

    void PurchaseCommand(const std::string& command, const std::string& argumentsJson, const std::string& eventText,
                         Completion onComplete) override {
        sent.push_back({command, argumentsJson, eventText, std::move(onComplete)});
    }

    std::string TransactionOf(std::size_t index) const {
        PurchaseData data;
        (void)json::Read(sent.at(index).argumentsJson, data);
        return data.purchasedProduct.transactionID;
    }
    void Answer(std::size_t index, bool error, const std::string& text, int status) {
        Sent& command = sent.at(index);
        command.answered = true;
        command.onComplete(error, text, status);
    }
    // Every unanswered command goes through the backend and gets its 200 reply.
    void AnswerAllThrough(FakePaymentBackend& backend) {
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!sent[i].answered) Answer(i, false, backend.Apply(sent[i].argumentsJson), 200);
        }
    }
    std::size_t Unanswered() const {
        std::size_t count = 0;
        for (const Sent& command : sent) count += command.answered ? 0 : 1;
        return count;
    }

    std::vector<Sent> sent;
};

}  // namespace economy
