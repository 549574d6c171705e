/*
 * Drives sequences frame by frame in quarter-second steps and compares the object with
 * hand-computed timelines. The fixture supplies linear moves, so a position is simply the elapsed
 * fraction of the way. The tests cover layout of children, looping of the whole timeline, a child
 * killed midway and children that are refused. Children and callbacks are added before the first
 * Run, since a sequence that has played takes no more.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "logging/Logger.h"

namespace tweentest {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Vector3;

class SequenceFixture : public TweenFixture {
protected:
    Tween LinearX(float end, float duration) { return tweens.LocalMoveX(object, end, duration).SetEase(Ease::Linear); }
    Tween LinearY(float end, float duration) { return tweens.LocalMoveY(object, end, duration).SetEase(Ease::Linear); }

    // The base fixture is constructed before this member, so the object already exists when the
    // component is added.
    Gauge& gauge = object.AddComponent<Gauge>();
};

struct TimelineRow {
    float x, y, scale, gauge;
};

TEST_F(SequenceFixture, AppendJoinInsertAndIntervalsLayOutOneTimeline) {
    // x 0..1 s, gap 1..1.5 s, y and scale 1.5..2 s, gauge 0.25..0.75 s.
    Sequence sequence = tweens.CreateSequence();
    // Join starts with the last appended tween, not after it, and Insert takes a time from the
    // start of the sequence. The length is thus 1 + 0.5 + 0.5 = 2 s, and the inserted tween, over
    // at 0.75 s, does not extend it.
    sequence.Append(LinearX(4, 1).OnComplete([this] { recorder.Record("x"); }))
        .AppendInterval(0.5f)
        .Append(LinearY(2, 0.5f).OnComplete([this] { recorder.Record("y"); }))
        .Join(tweens.Scale(object, 3, 0.5f).SetEase(Ease::Linear).OnComplete([this] { recorder.Record("scale"); }))
        .Insert(0.25f, tweens.To<Gauge>(
                           gauge, [](Gauge& g) { return g.value; }, [](Gauge& g, float v) { g.value = v; }, 1, 0.5f)
                           .SetEase(Ease::Linear));
    sequence.OnComplete([this] { recorder.Record("sequence"); });
    EXPECT_EQ(sequence.Duration(), 2.0f);

    // Row 7 is 1.75 s, halfway through the last half second: y is 1 of 2, and scale is 1 + 0.5 *
    // (3 - 1) = 2.
    const std::vector<TimelineRow> afterEachQuarter = {
        {1, 0, 1, 0},    {2, 0, 1, 0.5f}, {3, 0, 1, 1}, {4, 0, 1, 1},
        {4, 0, 1, 1},    {4, 0, 1, 1},    {4, 1, 2, 1}, {4, 2, 3, 1},
    };
    for (std::size_t i = 0; i < afterEachQuarter.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "after frame " << i + 1);
        Run(1);
        const TimelineRow& row = afterEachQuarter[i];
        ExpectNear(object.LocalPosition(), {row.x, row.y, 0});
        EXPECT_NEAR(object.LocalScale().x, row.scale, 1e-5f);
        EXPECT_NEAR(gauge.value, row.gauge, 1e-5f);
        EXPECT_EQ(sequence.IsActive(), i + 1 < afterEachQuarter.size());
    }
    // The y and scale tweens end in the same frame and report in the order they were added; the
    // sequence reports after its children.
    EXPECT_EQ(recorder.Joined(), "x y scale sequence");
}

struct SequenceLoopRow {
    const char* name;
    int loops;
    LoopType type;
    int quarters;
    Vector3 expected;
    bool active;
};

TEST_F(SequenceFixture, LoopsRewindOrPlayBackwards) {
    // One pass lasts 2 s. Ten quarters are 2.5 s: restart stands 0.5 s into its second pass, at x
    // = 2, while yoyo has walked back to 1.5 s, at y = 1. The endless row runs 10.25 s, which is
    // five passes and 0.25 s more, so x = 1.
    const std::vector<SequenceLoopRow> rows = {
        {"restart rewinds every child", 2, LoopType::Restart, 10, {2, 0, 0}, true},
        {"restart ends at the end", 2, LoopType::Restart, 16, {4, 2, 0}, false},
        {"yoyo walks back", 2, LoopType::Yoyo, 10, {4, 1, 0}, true},
        {"yoyo ends at the start", 2, LoopType::Yoyo, 16, {0, 0, 0}, false},
        {"endless keeps going", -1, LoopType::Restart, 41, {1, 0, 0}, true},
    };
    for (const SequenceLoopRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalPosition({});
        Sequence sequence = tweens.CreateSequence();
        sequence.Append(LinearX(4, 1)).Append(LinearY(2, 1));
        sequence.SetLoops(row.loops, row.type);
        Run(row.quarters);
        ExpectNear(object.LocalPosition(), row.expected);
        EXPECT_EQ(sequence.IsActive(), row.active);
        // Some rows end with the sequence still active, and it would go on moving the shared
        // object during the next row.
        sequence.Kill();
    }
}

// The move stops at x = 1 after one frame, but its second still counts, so the sequence ends after
// four frames with the joined scale complete.
TEST_F(SequenceFixture, KilledChildStopsTouchingItsTargetWhileTheSequenceGoesOn) {
    Tween x = LinearX(4, 1);
    Sequence sequence = tweens.CreateSequence();
    sequence.Append(x).Join(tweens.Scale(object, 2, 1).SetEase(Ease::Linear));
    Run(1);
    x.Kill();
    EXPECT_FALSE(x.IsActive());
    Run(3);
    ExpectNear(object.LocalPosition(), {1, 0, 0});
    ExpectNear(object.LocalScale(), {2, 2, 2});
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceFixture, RefusesChildrenThatPlayedAndAddsNothingOnceItPlays) {
    logging::ScopedLogCapture log;
    Tween played = LinearX(4, 1);
    Run(1);
    Sequence sequence = tweens.CreateSequence();
    sequence.Append(played);  // refused: it already moved the object
    // A refused child leaves the length untouched and stays a tween of its own, which is why it is
    // still active at the end.
    EXPECT_EQ(sequence.Duration(), 0.0f);
    // An endless child plays once.
    sequence.Append(LinearY(2, 0.5f).SetLoops(-1));
    Run(1);
    Tween late = LinearX(0, 0.5f);
    sequence.Append(late);  // refused: the sequence has played
    // The refused tween would otherwise run by itself and pull the object's x towards 0.
    late.Kill();
    EXPECT_EQ(sequence.Duration(), 0.5f);
    const std::vector<std::string> texts = log.Texts();
    // The three messages match the two refused children and the endless child cut down to a single
    // play.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("Sequence::"); }),
              3);
    Run(1);
    EXPECT_EQ(object.LocalPosition().y, 2);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_TRUE(played.IsActive());
}

}  // namespace
}  // namespace tweentest
