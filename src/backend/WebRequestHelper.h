#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "platform/HttpClient.h"
#include "shell/BaseComponent.h"

namespace engine {
class Engine;
class Texture;
}  // namespace engine

namespace backend {

// The one way the client talks HTTP to the backend: GETs, form POSTs and image
// downloads through the device's HTTP client, which the helper polls once per
// frame (input stage). Every request completes exactly once, later, from the
// frame loop, and carries the failure behaviour its caller chose.
//
// A scene component kept across scene changes: the first helper to wake becomes
// the instance every static operation uses, so a request outlives the scene that
// started it; a later helper removes its own object when it wakes.
//
// Two hooks connect the services above it. The token renewal (the refresh-token
// login) runs on an HTTP 401 under GET_NEW_TOKEN; without one installed the
// renewal fails. The queue reset (the command queue's ResetQueue) runs before
// every load of the "Error" scene. The helper never sends a request twice: after
// a renewal the caller decides whether to send again (only the command queue does).
class WebRequestHelper final : public shell::BaseComponent {
public:
    enum class WebRequestErrorBehaviour : std::int32_t {
        // Report the failure, then empty the command queue and load the "Error" scene.
        RESTART_APP = 0,
        // Report the failure only.
        CONTINUE = 1,
        // As RESTART_APP, except that an HTTP 401 first renews the access token:
        // renewed, the completion sees the failure and nothing else happens; not
        // renewed, the completion is not called, the queue is emptied and "Error" loads.
        GET_NEW_TOKEN = 2,
    };

    // Names and values in the order added, which is the order sent.
    using Headers = platform::HttpHeaders;
    // An absent value is sent as the empty text.
    using Fields = platform::HttpFormFields;
    // (error flag, text, HTTP status code). On success the text is the answer's
    // body; on failure it is the transport's description of the failure, never
    // the body. The status is 0 when no answer arrived.
    using Completion = std::function<void(bool error, std::string text, std::int64_t status)>;
    // The image is null on failure.
    using TextureCompletion = std::function<void(bool error, std::shared_ptr<engine::Texture> image)>;
    using RenewalCompletion = std::function<void(bool error, std::string text)>;
    // Renews the access token, storing the new one in the login record, then calls
    // `done` once, later, from the frame loop. Its own request must not load the
    // "Error" scene (CONTINUE).
    using TokenRenewal = std::function<void(RenewalCompletion done)>;

    static constexpr std::string_view k_errorScene = "Error";

    explicit WebRequestHelper(std::unique_ptr<platform::HttpClient> client);
    ~WebRequestHelper() override;

    // A new object "WebRequestHelper", kept across scene loads, carrying a helper
    // that sends through `client` (which removes itself when a helper exists).
    static WebRequestHelper& Create(engine::Engine& engine, std::unique_ptr<platform::HttpClient> client);
    // The live helper; null before one woke (or after it was destroyed).
    static WebRequestHelper* Instance();

    // Each sends at once and answers the request's id (0 when there is no helper:
    // then the completion gets (true, "No web request helper.", 0) on the next frame).
    // The login base (`Constants::LoginURL`) + endpoint.
    static platform::HttpRequestId GET(std::string_view endpoint, Headers headers, Completion completion,
                                       WebRequestErrorBehaviour behaviour);
    static platform::HttpRequestId GET(std::string_view endpoint, Completion completion,
                                       WebRequestErrorBehaviour behaviour);
    // The props base (`Constants::PropsURL`) + endpoint.
    static platform::HttpRequestId GET_PROPS(std::string_view endpoint, Headers headers, Completion completion,
                                             WebRequestErrorBehaviour behaviour);
    static platform::HttpRequestId GET_PROPS(std::string_view endpoint, Completion completion,
                                             WebRequestErrorBehaviour behaviour);
    static platform::HttpRequestId GET_COMPLETE_URL(std::string_view url, Headers headers, Completion completion,
                                                    WebRequestErrorBehaviour behaviour);
    // A URL-encoded form to baseUrl + endpoint.
    static platform::HttpRequestId POST(std::string_view baseUrl, std::string_view endpoint, Headers headers,
                                        const Fields& fields, Completion completion,
                                        WebRequestErrorBehaviour behaviour);
    static platform::HttpRequestId POST(std::string_view baseUrl, std::string_view endpoint, const Fields& fields,
                                        Completion completion, WebRequestErrorBehaviour behaviour);
    static platform::HttpRequestId POST(std::string_view baseUrl, std::string_view endpoint, Completion completion,
                                        WebRequestErrorBehaviour behaviour);
    // An image (PNG or JPEG) from a full address; no failure behaviour applies.
    static platform::HttpRequestId GetTexture(std::string_view url, TextureCompletion completion);

    // Runs the token renewal hook and hands its error flag on to `completion`,
    // exactly once (a hook answering twice is logged and ignored).
    static void GetNewRefreshToken(RenewalCompletion completion);

    // Loads the "Error" scene alone, replacing every loaded scene; ends when the
    // load is done. Through the switcher's single load (not a ChangeScene), which
    // drops any scene switch under way.
    engine::Routine HardReset();
    // What RESTART_APP does after a failed request, for a caller whose request
    // succeeded but whose answer cannot be used: empties the command queue and
    // loads the "Error" scene. Logged and ignored without a helper.
    static void RestartApp();

    void SetTokenRenewal(TokenRenewal renewal) { m_tokenRenewal = std::move(renewal); }
    void SetQueueReset(std::function<void()> reset) { m_queueReset = std::move(reset); }

    platform::HttpClient& Client() { return *m_client; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static platform::HttpRequestId Send(platform::HttpRequest request, Completion completion,
                                        WebRequestErrorBehaviour behaviour);
    // The one place an answer becomes (error flag, text, status) and meets its behaviour.
    void OnAnswer(const std::string& method, const std::string& url, platform::HttpResponse response,
                  const Completion& completion, WebRequestErrorBehaviour behaviour);
    // Empties the command queue, then loads the "Error" scene (once while a load runs).
    void ResetQueueAndRestart();

    std::unique_ptr<platform::HttpClient> m_client;
    engine::EventToken m_pollToken;
    TokenRenewal m_tokenRenewal;
    std::function<void()> m_queueReset;
    engine::RoutineHandle m_hardReset;

    static inline engine::Ref<WebRequestHelper> m_instance;
};

}  // namespace backend
