/*
 * Answers questions about the device, the screen, the network and the application. Each getter
 * takes its override first, then the machine, the engine or the settings, and last a fixed
 * fallback, so a missing file never becomes an error. Nothing read from the machine is cached:
 * every call looks again, while the settings' values are copied once at construction. File paths
 * are resolved under the sources' root, which lets a different directory tree stand in for the
 * real one.
 */
#include "platform/LinuxSystemInfo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/input/Screen.h"
#include "platform/Settings.h"
#include "platform/Sha256.h"

namespace platform {
namespace {

// System files read here are one short line; anything longer is not what we want.
constexpr std::size_t k_maxLineBytes = 4096;
// Two digits per byte, so 32 digits are the first 16 of the digest's 32 bytes.
constexpr std::size_t k_deviceIdHexDigits = 32;

std::string Trim(std::string text) {
    // NUL counts as space because device-tree strings end with one, which would otherwise stay in
    // the model name.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first, so the byte 0x3f becomes "3f".
        hex.push_back(k_digits[bytes[i] >> 4]);
        hex.push_back(k_digits[bytes[i] & 0x0f]);
    }
    return hex;
}

// The value of KEY=VALUE in an os-release file, quotes removed.
std::optional<std::string> OsReleaseValue(const std::filesystem::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    // A missing file fails the first getline and so gives no value. The line count bounds the work
    // on an unexpectedly long file.
    for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
        // The key must start the line and be followed directly by "=", so "NAME" matches neither
        // "PRETTY_NAME=" nor "NAME_X=". The size test comes first and keeps line[key.size()]
        // inside the text.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            std::string value = Trim(line.substr(key.size() + 1));
            // Only a matching pair is removed. The size test keeps a value that is a single quote
            // character from counting as its own pair.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// The settings need not outlive this object, since the strings used are copied. The engine in the
// sources is held as a plain pointer, so it must live as long as the screen getters are called.
LinuxSystemInfo::LinuxSystemInfo(const Settings& settings, SystemInfoOverrides overrides, Sources sources)
    : m_overrides(std::move(overrides)),
      m_sources(std::move(sources)),
      m_settingsLanguage(settings.language),
      m_applicationId(settings.applicationId),
      m_applicationVersion(settings.applicationVersion) {}

namespace {

LinuxSystemInfo::Sources ScreenOf(engine::Engine* engine) {
    LinuxSystemInfo::Sources sources;
    sources.engine = engine;
    return sources;
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(const Settings& settings, engine::Engine* engine)
    : LinuxSystemInfo(settings, SystemInfoOverrides{}, ScreenOf(engine)) {}

std::optional<std::string> LinuxSystemInfo::ReadFirstLine(const std::filesystem::path& relative) const {
    std::ifstream in(m_sources.root / relative, std::ios::binary);
    if (!in) return std::nullopt;
    // Reads up to a fixed size because files under /proc do not report their real length. A short
    // read sets the stream's fail state, but gcount still tells how many bytes arrived. A longer
    // line is cut at the limit.
    std::string line(k_maxLineBytes, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    if (const std::size_t end = line.find('\n'); end != std::string::npos) line.resize(end);
    line = Trim(std::move(line));
    // A blank file counts as a missing one, so callers move on to their next source.
    if (line.empty()) return std::nullopt;
    return line;
}

std::optional<std::string> LinuxSystemInfo::Environment(const std::string& name) const {
    // A supplied lookup replaces the process environment entirely: a name it does not know is not
    // looked up there as well.
    if (m_sources.environment) return m_sources.environment(name);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string LinuxSystemInfo::DeviceUniqueIdentifier() const {
    if (m_overrides.deviceUniqueIdentifier) return *m_overrides.deviceUniqueIdentifier;
    std::optional<std::string> machineId = ReadFirstLine("etc/machine-id");
    if (!machineId) machineId = ReadFirstLine("var/lib/dbus/machine-id");
    if (!machineId) return {};
    // Goes through the getter, so an overridden application id also changes the device id. With no
    // machine id in either file the result is empty and no hash is made.
    const std::string applicationId = ApplicationIdentifier();
    const Sha256::Digest digest = Sha256::Hmac(*machineId, applicationId);
    return Hex(digest.data(), std::min<std::size_t>(digest.size(), k_deviceIdHexDigits / 2));
}

std::string LinuxSystemInfo::DeviceName() const {
    if (m_overrides.deviceName) return *m_overrides.deviceName;
    return ReadFirstLine("proc/sys/kernel/hostname").value_or("localhost");
}

std::string LinuxSystemInfo::DeviceModel() const {
    if (m_overrides.deviceModel) return *m_overrides.deviceModel;
    if (auto model = ReadFirstLine("sys/class/dmi/id/product_name")) return *model;
    if (auto model = ReadFirstLine("proc/device-tree/model")) return *model;
    return "Unknown";
}

std::string LinuxSystemInfo::OperatingSystem() const {
    if (m_overrides.operatingSystem) return *m_overrides.operatingSystem;
    std::optional<std::string> name = OsReleaseValue(m_sources.root / "etc/os-release", "PRETTY_NAME");
    if (!name) name = OsReleaseValue(m_sources.root / "usr/lib/os-release", "PRETTY_NAME");
    std::string text = name.value_or("Linux");
    // The kernel part is added to whichever name was found, including the plain "Linux" used when
    // neither os-release file names one.
    if (auto kernel = ReadFirstLine("proc/sys/kernel/osrelease")) text += " (kernel " + *kernel + ")";
    return text;
}

SystemLanguage LinuxSystemInfo::Language() const {
    if (m_overrides.language) return *m_overrides.language;
    if (!m_settingsLanguage.empty()) return SystemLanguageFromLocale(m_settingsLanguage);
    // This is the C library's order of precedence for the message language. An empty variable
    // counts as unset, so LC_ALL="" lets LC_MESSAGES decide. The first non-empty value ends the
    // search, even if no language is recognised in it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (std::optional<std::string> value = Environment(name); value && !value->empty()) {
            return SystemLanguageFromLocale(*value);
        }
    }
    return SystemLanguage::Unknown;
}

std::int32_t LinuxSystemInfo::ScreenWidth() const {
    if (m_overrides.screenWidth) return *m_overrides.screenWidth;
    return m_sources.engine != nullptr ? engine::Screen::Of(*m_sources.engine).Width() : 0;
}

std::int32_t LinuxSystemInfo::ScreenHeight() const {
    if (m_overrides.screenHeight) return *m_overrides.screenHeight;
    return m_sources.engine != nullptr ? engine::Screen::Of(*m_sources.engine).Height() : 0;
}

NetworkReachability LinuxSystemInfo::InternetReachability() const {
    if (m_overrides.reachability) return *m_overrides.reachability;
    std::error_code error;
    // With the error code, a missing directory is reported here instead of thrown, and it counts
    // as having no network.
    std::filesystem::directory_iterator interfaces(m_sources.root / "sys/class/net", error);
    if (error) return NetworkReachability::NotReachable;
    bool mobile = false;
    for (const auto& entry : interfaces) {
        const std::string name = entry.path().filename().string();
        // Loopback typically reports "unknown" with a carrier of 1, so without this skip it would
        // pass the test below as a local network.
        if (name == "lo") continue;
        const std::filesystem::path relative = std::filesystem::path("sys/class/net") / name;
        // An interface without a readable state counts as down. An unreadable carrier does not
        // equal "1", so an "unknown" link then stays down too.
        const std::string state = ReadFirstLine(relative / "operstate").value_or("down");
        // Tunnels and some virtual links say "unknown" while they carry traffic.
        const bool up = state == "up" || (state == "unknown" && ReadFirstLine(relative / "carrier") == "1");
        if (!up) continue;
        // Mobile data is only noted, because directory order is unspecified and a local network
        // may still follow. With wwan0 and eth0 both up, the answer is the local network in either
        // order. "wlan0" starts with "wl" and so counts as local.
        if (StartsWith(name, "ww") || StartsWith(name, "rmnet")) {
            mobile = true;
        } else {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return mobile ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::string LinuxSystemInfo::ApplicationIdentifier() const {
    return m_overrides.applicationIdentifier.value_or(m_applicationId);
}

std::string LinuxSystemInfo::ApplicationVersion() const {
    return m_overrides.applicationVersion.value_or(m_applicationVersion);
}

std::int32_t LinuxSystemInfo::UtcOffsetSeconds(std::int64_t unixSeconds) const {
    if (m_overrides.utcOffsetSeconds) return *m_overrides.utcOffsetSeconds;
    const std::time_t instant = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // The offset is the one in force at the given instant, daylight saving included, so a zone one
    // hour east of UTC gives 3600 in winter and 7200 in summer. An instant the C library cannot
    // convert gives 0.
    if (localtime_r(&instant, &local) == nullptr) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace platform
