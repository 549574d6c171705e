/*
 * Adds tweens to a sequence's timeline as long as that sequence has not played. Append, Join and
 * Insert only pick a start time and meet in InsertAt, which checks both sides, takes the child
 * from its manager and hands it to the SequenceNode.
 */
#include "engine/tween/Sequence.h"

#include <string>

#include "engine/tween/SequenceNode.h"
#include "engine/tween/TweenManager.h"
#include "logging/Logger.h"

namespace engine {
namespace {

void Refuse(const char* operation, const char* reason) {
    logging::Logger::Instance().Warning(std::string("Sequence::") + operation + ": " + reason + "; ignored");
}

// The sequence behind a handle, while children may still be added to it.
SequenceNode* Editable(TweenNode* node, const char* operation) {
    auto* sequence = dynamic_cast<SequenceNode*>(node);
    if (sequence == nullptr) {
        Refuse(operation, "the sequence is no longer active");
        return nullptr;
    }
    // A nested sequence takes no more children, so the span its parent measured stays right and
    // two sequences can't end up containing each other.
    if (sequence->started || sequence->parent != nullptr) {
        Refuse(operation, "the sequence has already played or is nested in another");
        return nullptr;
    }
    return sequence;
}

}  // namespace

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    return InsertAt(atSeconds > 0.0f ? atSeconds : 0.0, tween);
}

Sequence& Sequence::InsertAt(double at, const Tween& tween) {
    SequenceNode* sequence = Editable(Node(), "Insert");
    TweenNode* child = tween.Node();
    TweenManager* manager = Manager();
    if (sequence == nullptr || manager == nullptr) {
        return *this;
    }
    if (child == nullptr || tween.Manager() != manager) {
        Refuse("Insert", "the tween is not active in this sequence's manager");
        return *this;
    }
    // The elapsed test catches a tween still waiting in its delay, which has used up time without
    // having started.
    if (child == sequence || child->parent != nullptr || child->started || child->elapsed > 0.0) {
        Refuse("Insert", "the tween has already played, is nested, or is the sequence itself");
        return *this;
    }
    // Has to happen before the insertion below, which works out the child's end from its length.
    if (child->loops < 0) {
        logging::Logger::Instance().Warning("Sequence::Insert: a tween with endless loops plays once in a sequence");
        child->loops = 1;
    }
    sequence->Insert(at, manager->Adopt(*child));
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    // Once the sequence has ended the cast gives null, and InsertAt is left to log the refusal.
    if (const SequenceNode* sequence = dynamic_cast<SequenceNode*>(Node())) {
        return InsertAt(sequence->End(), tween);
    }
    return InsertAt(0.0, tween);
}

Sequence& Sequence::Join(const Tween& tween) {
    if (const SequenceNode* sequence = dynamic_cast<SequenceNode*>(Node())) {
        return InsertAt(sequence->LastStart(), tween);
    }
    return InsertAt(0.0, tween);
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceNode* sequence = Editable(Node(), "AppendInterval")) {
        sequence->AppendInterval(seconds);
    }
    return *this;
}

}  // namespace engine
