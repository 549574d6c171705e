#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "devbackend/DevBackend.h"

namespace devbackend {

// The development backend as the test suites start it: on an ephemeral 127.0.0.1 port,
// serving tests/fixtures unless other options are given, started at once. A backend that
// does not start fails the test that made it. Routes can still be added once it runs.
class TestBackend : public DevBackend {
public:
    explicit TestBackend(DevBackendOptions options = {KARVO_FIXTURES_DIR, 0}) : DevBackend(std::move(options)) {
        const std::string error = Start();
        if (!error.empty()) ADD_FAILURE() << "the development backend did not start: " << error;
    }
};

// A fixture whose tests share one TestBackend, started before the suite's first test and
// stopped after its last. A suite that adds routes of its own overrides SetUpTestSuite and
// calls this one first.
class DevBackendSuite : public testing::Test {
protected:
    static void SetUpTestSuite() { s_backend = std::make_unique<TestBackend>(); }
    static void TearDownTestSuite() { s_backend.reset(); }

    static inline std::unique_ptr<TestBackend> s_backend;
};

}  // namespace devbackend
