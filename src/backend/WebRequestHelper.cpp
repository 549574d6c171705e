/*
 * Turns the static request calls into requests on the one live helper's HTTP client and brings the
 * answers back to the callers. GETs and POSTs meet in Send; the client, polled in the input stage,
 * later hands each answer to OnAnswer, which calls the completion and then applies the chosen
 * behaviour. Image downloads skip OnAnswer and only report an image or null. A failure that must
 * restart the game ends in ResetQueueAndRestart, which runs the queue reset before it starts the
 * scene load. Awake has to run before the first request, since it sets the instance and starts the
 * polling.
 */
#include "backend/WebRequestHelper.h"

#include <exception>
#include <utility>

#include "backend/Constants.h"
#include "backend/DownloadedImage.h"
#include "backend/GuardedCall.h"
#include "engine/Engine.h"
#include "engine/Texture.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"

namespace backend {
namespace {

using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;

constexpr std::int64_t k_unauthorized = 401;
constexpr const char* k_noHelper = "No web request helper.";
// Also the text passed on when the renewal hook throws something that is not a std::exception.
constexpr const char* k_noRenewal = "No token renewal available.";

logging::Logger& Log() { return logging::Logger::Instance(); }

template <class Callable, class... Args>
void CallGuarded(const char* what, const Callable& callable, Args&&... args) {
    // The qualified name reaches the shared function in the enclosing namespace; unqualified, the
    // lookup would find this template first and it would call itself.
    backend::CallGuarded("WebRequestHelper", what, callable, std::forward<Args>(args)...);
}

// Used for log lines only; every method other than Post reads as "GET".
const char* MethodText(platform::HttpMethod method) { return method == platform::HttpMethod::Post ? "POST" : "GET"; }

// Before the gateway has named the base, the bare path goes out, which the
// transport refuses: the request fails like any other, under its behaviour.
std::string Join(const std::optional<std::string>& base, std::string_view path) {
    // No separator is added, so the slash must come from the base or the endpoint: "/api" and
    // "/login" give "/api/login".
    return base.value_or(std::string()) + std::string(path);
}

// Without a helper nothing polls a transport; the failure still arrives from the frame loop.
void CompleteWithoutHelper(const std::string& what, WebRequestHelper::Completion completion) {
    Log().Error("WebRequestHelper: no helper is awake; " + what + " not sent");
    // Without a current engine there is no frame loop to post to, and the completion is not
    // called.
    if (engine::Engine* current = engine::Engine::Current()) {
        current->Post([completion = std::move(completion)] {
            CallGuarded("a request's completion", completion, true, std::string(k_noHelper), std::int64_t{0});
        });
    }
}

}  // namespace

WebRequestHelper::WebRequestHelper(std::unique_ptr<platform::HttpClient> client) : m_client(std::move(client)) {}

WebRequestHelper::~WebRequestHelper() = default;

WebRequestHelper& WebRequestHelper::Create(engine::Engine& engine, std::unique_ptr<platform::HttpClient> client) {
    engine::GameObject& object = engine.CreateObject("WebRequestHelper");
    engine.DontDestroyOnLoad(object);
    // This is the new component, which is not the one Instance() answers when another helper
    // already holds that place.
    return object.AddComponent<WebRequestHelper>(std::move(client));
}

WebRequestHelper* WebRequestHelper::Instance() { return m_instance.Get(); }

void WebRequestHelper::Awake() {
    if (WebRequestHelper* existing = m_instance.Get(); existing != nullptr && existing != this) {
        Log().Warning("WebRequestHelper: a helper exists already; this one removes itself");
        GetEngine().Destroy(&GetGameObject());
        // Leaving here keeps m_pollToken invalid and m_instance untouched, so the duplicate never
        // polls and OnDestroy has nothing to undo for it.
        return;
    }
    m_instance = this;
    GetEngine().DontDestroyOnLoad(GetGameObject());
    // The handler captures `this`, so it must be removed before the helper is gone; OnDestroy does
    // that through the token.
    m_pollToken = GetEngine().AddStageHandler(engine::FrameStage::Input, [this] {
        if (m_client) {
            m_client->Poll();
        }
    });
}

void WebRequestHelper::OnDestroy() {
    if (m_pollToken.IsValid()) {
        GetEngine().RemoveStageHandler(m_pollToken);
        m_pollToken = {};
    }
    // Only the holder clears the instance. A duplicate that destroys itself must leave the first
    // helper in place.
    if (m_instance.Get() == this) {
        m_instance.Reset();
    }
    BaseComponent::OnDestroy();
}

platform::HttpRequestId WebRequestHelper::GET(std::string_view endpoint, Headers headers, Completion completion,
                                              WebRequestErrorBehaviour behaviour) {
    // The base is read at the moment of the call, so a request made after the addresses change
    // goes to the new one.
    return GET_COMPLETE_URL(Join(Constants::LoginURL(), endpoint), std::move(headers), std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::GET(std::string_view endpoint, Completion completion,
                                              WebRequestErrorBehaviour behaviour) {
    return GET_COMPLETE_URL(Join(Constants::LoginURL(), endpoint), {}, std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::GET_PROPS(std::string_view endpoint, Headers headers,
                                                    Completion completion, WebRequestErrorBehaviour behaviour) {
    return GET_COMPLETE_URL(Join(Constants::PropsURL(), endpoint), std::move(headers), std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::GET_PROPS(std::string_view endpoint, Completion completion,
                                                    WebRequestErrorBehaviour behaviour) {
    return GET_COMPLETE_URL(Join(Constants::PropsURL(), endpoint), {}, std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::GET_COMPLETE_URL(std::string_view url, Headers headers,
                                                           Completion completion, WebRequestErrorBehaviour behaviour) {
    return Send(platform::HttpRequest::Get(std::string(url), std::move(headers)), std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::POST(std::string_view baseUrl, std::string_view endpoint, Headers headers,
                                               const Fields& fields, Completion completion,
                                               WebRequestErrorBehaviour behaviour) {
    std::string url = std::string(baseUrl) + std::string(endpoint);
    return Send(platform::HttpRequest::PostForm(std::move(url), fields, std::move(headers)), std::move(completion),
                behaviour);
}

platform::HttpRequestId WebRequestHelper::POST(std::string_view baseUrl, std::string_view endpoint,
                                               const Fields& fields, Completion completion,
                                               WebRequestErrorBehaviour behaviour) {
    return POST(baseUrl, endpoint, Headers{}, fields, std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::POST(std::string_view baseUrl, std::string_view endpoint,
                                               Completion completion, WebRequestErrorBehaviour behaviour) {
    return POST(baseUrl, endpoint, Headers{}, Fields{}, std::move(completion), behaviour);
}

platform::HttpRequestId WebRequestHelper::Send(platform::HttpRequest request, Completion completion,
                                               WebRequestErrorBehaviour behaviour) {
    WebRequestHelper* helper = Instance();
    // Method and address are copied before the request is moved into the client, because OnAnswer
    // needs both for its error line.
    std::string method = MethodText(request.method);
    if (helper == nullptr || !helper->m_client) {
        CompleteWithoutHelper(method + " " + request.url, std::move(completion));
        return 0;
    }
    std::string url = request.url;
    // The client lives and is polled inside the helper, so `helper` outlives every completion it runs.
    return helper->m_client->Send(
        std::move(request),
        [helper, method = std::move(method), url = std::move(url), completion = std::move(completion),
         behaviour](platform::HttpResponse response) {
            helper->OnAnswer(method, url, std::move(response), completion, behaviour);
        });
}

// With status 500 under RESTART_APP the completion gets (true, error text, 500), then the queue is
// reset and "Error" loads. Under CONTINUE it stops after the completion. Under GET_NEW_TOKEN a 500
// acts as under RESTART_APP; only a 401 takes the renewal path.
void WebRequestHelper::OnAnswer(const std::string& method, const std::string& url, platform::HttpResponse response,
                                const Completion& completion, WebRequestErrorBehaviour behaviour) {
    // Any status without an error description (2xx and 3xx) is a success.
    if (!response.Failed()) {
        CallGuarded("a request's completion", completion, false, std::move(response.body), response.status);
        return;
    }
    Log().Error(response.errorText + " | " + method + " " + url);

    if (response.status == k_unauthorized && behaviour == Behaviour::GET_NEW_TOKEN) {
        Log().Info("Asking for a new refreshToken");
        // The completion and the error text are copied into the callback because the renewal may
        // answer long after this call has returned and its parameters are gone. For the same
        // reason the callback looks the helper up again instead of capturing `this`.
        GetNewRefreshToken([completion, errorText = response.errorText](bool failed, std::string) {
            if (failed) {
                // The request's own completion is never called: the game restarts.
                if (WebRequestHelper* helper = Instance()) {
                    helper->ResetQueueAndRestart();
                }
                return;
            }
            // The caller sees the first request's 401 and its error text, not the renewal's text,
            // even though the renewal succeeded.
            CallGuarded("a request's completion", completion, true, errorText, k_unauthorized);
        });
        return;
    }

    // The completion always runs before the reset.
    CallGuarded("a request's completion", completion, true, std::move(response.errorText), response.status);
    // Reached by RESTART_APP and by GET_NEW_TOKEN with a status other than 401, including 0 when
    // no answer arrived.
    if (behaviour != Behaviour::CONTINUE) {
        ResetQueueAndRestart();
    }
}

platform::HttpRequestId WebRequestHelper::GetTexture(std::string_view url, TextureCompletion completion) {
    WebRequestHelper* helper = Instance();
    if (helper == nullptr || !helper->m_client) {
        Log().Error("WebRequestHelper: no helper is awake; image " + std::string(url) + " not downloaded");
        if (engine::Engine* current = engine::Engine::Current()) {
            current->Post([completion = std::move(completion)] {
                CallGuarded("an image completion", completion, true, std::shared_ptr<engine::Texture>());
            });
        }
        return 0;
    }
    // Owned copy: the view may no longer be valid when the answer arrives.
    std::string name(url);
    return helper->m_client->Send(
        platform::HttpRequest::Get(std::string(url)),
        [name = std::move(name), completion = std::move(completion)](platform::HttpResponse response) {
            std::shared_ptr<engine::Texture> image;
            // A failed request and a body that does not decode look the same to the caller: error
            // flag true and a null image.
            if (!response.Failed()) {
                image = DownloadedImage::Decode(name, response.body);
            }
            // std::move is only a cast at this point, so the null test still sees the image; the
            // pointer is moved later, inside the call.
            CallGuarded("an image completion", completion, image == nullptr, std::move(image));
        });
}

void WebRequestHelper::GetNewRefreshToken(RenewalCompletion completion) {
    Log().Info("Will get a new refresh token");
    // Shared between all copies of `done`, since the hook receives a copy and the catch blocks
    // below call another. A plain captured bool would let each copy answer once.
    auto answered = std::make_shared<bool>(false);
    RenewalCompletion done = [answered, completion = std::move(completion)](bool error, std::string text) {
        if (*answered) {
            Log().Warning("WebRequestHelper: the token renewal answered twice; the second answer is ignored");
            return;
        }
        *answered = true;
        // The flag is already set before the completion runs, so a second answer given from inside
        // the completion is ignored too.
        Log().Info(std::string("refresh token error: ") + (error ? "true" : "false"));
        CallGuarded("a token renewal completion", completion, error, std::move(text));
    };

    WebRequestHelper* helper = Instance();
    if (helper == nullptr || !helper->m_tokenRenewal) {
        Log().Error("WebRequestHelper: no token renewal is installed");
        if (engine::Engine* current = engine::Engine::Current()) {
            // Posted rather than called, so the caller's completion does not run inside its own
            // call.
            current->Post([done = std::move(done)] { done(true, k_noRenewal); });
        }
        return;
    }
    // If the hook answered before it threw, the shared flag turns the call in the catch block into
    // a logged warning. If it had not, the failure is reported right here, inside this call.
    try {
        helper->m_tokenRenewal(done);
    } catch (const std::exception& exception) {
        Log().Exception(std::string("WebRequestHelper: the token renewal threw: ") + exception.what());
        done(true, exception.what());
    } catch (...) {
        Log().Exception("WebRequestHelper: the token renewal threw");
        done(true, k_noRenewal);
    }
}

// The routine lasts as long as the awaited load, and that keeps m_hardReset running and holds back
// a second load.
engine::Routine WebRequestHelper::HardReset() {
    // Through the switcher's single load, so a scene switch under way or queued
    // does not carry on over the "Error" scene.
    co_await shell::ManageScenes::LoadSceneSingle(k_errorScene);
}

void WebRequestHelper::RestartApp() {
    WebRequestHelper* helper = Instance();
    if (helper == nullptr) {
        Log().Error("WebRequestHelper: no helper to restart the game");
        return;
    }
    // There is no request here, so no completion is called; the caller has already dealt with its
    // own answer.
    helper->ResetQueueAndRestart();
}

void WebRequestHelper::ResetQueueAndRestart() {
    // The reset runs on every call, also while the scene load is under way; only the load is
    // limited to one. It comes first so that the queue is emptied before the scene changes.
    CallGuarded("the queue reset", m_queueReset);
    // Several failures in one frame (a batch and a mail request) load the scene once.
    if (!m_hardReset.IsRunning()) {
        m_hardReset = StartCoroutine(HardReset(), "HardReset");
    }
}

}  // namespace backend
