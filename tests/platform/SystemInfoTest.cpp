/*
 * Checks what the program reports about its device: identity, names, language, screen, network and
 * clock offset, and how dates are turned into instants with that offset. The Linux tests build a
 * small copy of the system's files under a temporary root, hand it to LinuxSystemInfo together
 * with settings, overrides and a map of environment variables, and compare the answers. The time
 * zone test works on the process's real TZ instead, and the date test uses FixedSystemInfo with
 * offsets of its own.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "ScopedTempFolder.h"
#include "engine/Engine.h"
#include "engine/input/Screen.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/Settings.h"
#include "platform/testing/FixedSystemInfo.h"

namespace platform {
namespace {

TEST(SystemLanguage, LocalesMapToTheEnglishNames) {
    // Case does not matter, nor does a codeset or modifier at the end. For Chinese the script
    // decides where it is given and the region otherwise: zh-Hant-SG is traditional by its Hant,
    // zh_TW by its region, and plain zh stays Chinese.
    const std::pair<const char*, const char*> rows[] = {
        {"de_DE.UTF-8", "German"},       {"EN_us", "English"},
        {"pt_BR", "Portuguese"},         {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh-Hant-SG", "ChineseTraditional"},
        {"zh-Hans", "ChineseSimplified"}, {"zh_HK", "ChineseTraditional"},
        {"zh", "Chinese"},               {"nb_NO", "Norwegian"},
        {"sr@latin", "SerboCroatian"},   {"hr_HR", "SerboCroatian"},
        {"iw_IL", "Hebrew"},             {"in", "Indonesian"},
        {"eu_ES", "Basque"},             {"fo", "Faroese"},
        {"C", "Unknown"},                {"POSIX", "Unknown"},
        {"", "Unknown"},                 {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : rows) {
        EXPECT_EQ(SystemLanguageName(SystemLanguageFromLocale(locale)), name) << locale;
    }
    EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(999)), "Unknown");
}

// A fake file-system root with the files the Linux reader looks at.
class LinuxSystemInfoTest : public ::testing::Test {
protected:
    // `relative` must not start with a slash: operator/ would then drop the temporary root and
    // write to the machine's own path.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = m_root.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Both texts end in a newline, as in the kernel's own files, so the reader has to cope with
    // it.
    void Interface(const std::string& name, const std::string& state, const std::string& carrier = "1") {
        Write("sys/class/net/" + name + "/operstate", state + "\n");
        Write("sys/class/net/" + name + "/carrier", carrier + "\n");
    }
    // The environment lookup captures this fixture, and the engine is passed as a bare pointer, so
    // both must outlive the returned object. Without an engine the screen size reads as 0 unless
    // it is overridden.
    LinuxSystemInfo Make(SystemInfoOverrides overrides = {}, engine::Engine* engine = nullptr) {
        LinuxSystemInfo::Sources sources;
        sources.root = m_root.Path();
        // Looks in m_environment and not in the process's variables, so the machine running the
        // tests has no say; a name that isn't there reads as unset, not as empty.
        sources.environment = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = m_environment.find(name);
            if (found == m_environment.end()) return std::nullopt;
            return found->second;
        };
        sources.engine = engine;
        return LinuxSystemInfo(m_settings, std::move(overrides), sources);
    }

    ScopedTempFolder m_root;
    // Built anew with each test's fixture object, so a test may change it without touching the
    // others.
    Settings m_settings = [] {
        Settings settings;
        settings.applicationId = "com.karvo.game";
        settings.applicationVersion = "1.4.0";
        return settings;
    }();
    std::map<std::string, std::string> m_environment;
};

TEST_F(LinuxSystemInfoTest, ReadsTheMachinesFiles) {
    Write("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    Write("proc/sys/kernel/hostname", "desk-7\n");
    Write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    Write("sys/class/dmi/id/product_name", "ThinkBox 5\n");
    // PRETTY_NAME is the line wanted here, without its quotes; the kernel release is then added in
    // brackets.
    Write("etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    m_environment = {{"LANG", "fr_FR.UTF-8"}};
    engine::Engine engine;
    engine::Screen::Of(engine).SetResolution(1280, 720);

    const LinuxSystemInfo info = Make({}, &engine);
    EXPECT_EQ(info.DeviceName(), "desk-7");
    EXPECT_EQ(info.DeviceModel(), "ThinkBox 5");
    EXPECT_EQ(info.OperatingSystem(), "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)");
    EXPECT_EQ(info.Language(), SystemLanguage::French);
    EXPECT_EQ(info.ScreenWidth(), 1280);
    EXPECT_EQ(info.ScreenHeight(), 720);
    EXPECT_EQ(info.ApplicationIdentifier(), "com.karvo.game");
    EXPECT_EQ(info.ApplicationVersion(), "1.4.0");

    // The machine's own id never leaves: the device id is derived per application.
    const std::string id = info.DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The machine id in the file is this run of 16 digits twice over, so finding the run anywhere
    // would mean that half of it shows through.
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
    // A newly made reader, this time without an engine, must arrive at the same id from the same
    // machine id and application.
    EXPECT_EQ(Make().DeviceUniqueIdentifier(), id) << "stable";
    m_settings.applicationId = "com.other.game";
    EXPECT_NE(Make().DeviceUniqueIdentifier(), id);
}

TEST_F(LinuxSystemInfoTest, MissingFilesGiveDefaults) {
    const LinuxSystemInfo info = Make();
    // With no machine-id file there is nothing to derive from, so the id is empty and not a value
    // that all such machines would share.
    EXPECT_EQ(info.DeviceUniqueIdentifier(), "");
    EXPECT_EQ(info.DeviceName(), "localhost");
    EXPECT_EQ(info.DeviceModel(), "Unknown");
    EXPECT_EQ(info.OperatingSystem(), "Linux");
    EXPECT_EQ(info.Language(), SystemLanguage::Unknown);
    EXPECT_EQ(info.ScreenWidth(), 0);
    EXPECT_EQ(info.InternetReachability(), NetworkReachability::NotReachable);
}

TEST_F(LinuxSystemInfoTest, LanguageComesFromOverridesThenSettingsThenTheEnvironment) {
    // Sources are added from the weakest to the strongest and none is taken away, so each step
    // shows the new one winning over those before it: LANG, LC_MESSAGES, LC_ALL, the settings, the
    // overrides.
    m_environment = {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}};
    EXPECT_EQ(Make().Language(), SystemLanguage::Italian);
    m_environment["LC_ALL"] = "ja_JP.UTF-8";
    EXPECT_EQ(Make().Language(), SystemLanguage::Japanese);
    m_settings.language = "es";
    EXPECT_EQ(Make().Language(), SystemLanguage::Spanish);
    SystemInfoOverrides thai;
    thai.language = SystemLanguage::Thai;
    EXPECT_EQ(Make(thai).Language(), SystemLanguage::Thai);
}

TEST_F(LinuxSystemInfoTest, OverridesWinOverTheMachine) {
    // Without the overrides the answers would be desk-7 and the local network, so both are seen to
    // give way.
    Write("proc/sys/kernel/hostname", "desk-7\n");
    Interface("eth0", "up");
    SystemInfoOverrides overrides;
    overrides.deviceUniqueIdentifier = "fixed-id";
    overrides.deviceName = "Pixel";
    overrides.deviceModel = "P7";
    overrides.operatingSystem = "Android OS 14";
    overrides.screenWidth = 720;
    overrides.screenHeight = 1600;
    overrides.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    overrides.applicationIdentifier = "com.test";
    overrides.applicationVersion = "0.0.1";
    const LinuxSystemInfo info = Make(overrides);
    EXPECT_EQ(info.DeviceUniqueIdentifier(), "fixed-id");
    EXPECT_EQ(info.DeviceName(), "Pixel");
    EXPECT_EQ(info.DeviceModel(), "P7");
    EXPECT_EQ(info.OperatingSystem(), "Android OS 14");
    EXPECT_EQ(info.ScreenWidth(), 720);
    EXPECT_EQ(info.ScreenHeight(), 1600);
    EXPECT_EQ(info.InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(info.ApplicationIdentifier(), "com.test");
    EXPECT_EQ(info.ApplicationVersion(), "0.0.1");
}

TEST(LinuxSystemInfoReachability, AnInterfaceUpOtherThanLoopbackReachesTheInternet) {
    struct Link {
        const char* name;
        const char* state;
        const char* carrier;
    };
    struct Row {
        const char* name;
        std::vector<Link> links;
        NetworkReachability expected;
    };
    // The loopback and the tunnel both report "unknown" with a carrier, so only the name can tell
    // them apart. For the tunnel "unknown" counts as up when the carrier file says 1, and as down
    // when it says 0.
    const Row rows[] = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {{"lo", "unknown", "1"}}, NetworkReachability::NotReachable},
        {"cable down", {{"lo", "unknown", "1"}, {"eth0", "down", "0"}}, NetworkReachability::NotReachable},
        {"cable up", {{"eth0", "up", "1"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"mobile data", {{"wwan0", "up", "1"}, {"eth0", "down", "0"}},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"wifi beats mobile", {{"wwan0", "up", "1"}, {"wlan0", "up", "1"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"tunnel with carrier", {{"tun0", "unknown", "1"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"unknown without carrier", {{"tun0", "unknown", "0"}}, NetworkReachability::NotReachable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedTempFolder root;
        // Made even for the row without links, which thus tests an empty folder; the missing
        // folder is met in MissingFilesGiveDefaults.
        std::filesystem::create_directories(root.Path() / "sys/class/net");
        for (const Link& link : row.links) {
            const std::filesystem::path folder = root.Path() / "sys/class/net" / link.name;
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "operstate") << link.state << "\n";
            std::ofstream(folder / "carrier") << link.carrier << "\n";
        }
        LinuxSystemInfo::Sources sources;
        sources.root = root.Path();
        EXPECT_EQ(LinuxSystemInfo(Settings{}, {}, sources).InternetReachability(), row.expected);
    }
}

// The process's TZ for one test, put back after it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string, since the setenv below may end the life of the text getenv points
        // to.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new value; localtime_r, for one, need not look at TZ by
        // itself.
        tzset();
    }
    ~ScopedTimeZone() {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // was not there is removed again.
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// POSIX counts offsets west of Greenwich as positive, so CET-1 is UTC+1. M3.5.0 and M10.5.0/3 are
// the last Sundays of March and October, the first at the default 02:00 and the second at 03:00
// local time. The two instants around the March change are one second apart, and the offset goes
// from 3600 to 7200 between them.
TEST(LinuxSystemInfoTimeZone, TheOffsetFollowsTheLocalZoneAndItsDaylightSavingTime) {
    // Central European rules, written out so that no zone database is needed.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const LinuxSystemInfo info(Settings{}, {}, {});
    EXPECT_EQ(info.UtcOffsetSeconds(1'766'016'000), 3600);  // 2025-12-18T00:00Z
    EXPECT_EQ(info.UtcOffsetSeconds(1'752'796'800), 7200);  // 2025-07-18T00:00Z
    // 2026-03-29T01:00Z: the clocks go from 02:00 to 03:00.
    EXPECT_EQ(info.UtcOffsetSeconds(1'774'745'999), 3600);
    EXPECT_EQ(info.UtcOffsetSeconds(1'774'746'000), 7200);

    SystemInfoOverrides overrides;
    overrides.utcOffsetSeconds = -5 * 3600;
    // The override holds in July too, where the zone itself would give 7200.
    EXPECT_EQ(LinuxSystemInfo(Settings{}, overrides, {}).UtcOffsetSeconds(1'752'796'800), -5 * 3600);
}

TEST(DeviceDates, DatesWithAndWithoutATimeOrAZoneGiveTheirInstant) {
    FixedSystemInfo madridWinter;
    madridWinter.utcOffsetSeconds = 3600;
    FixedSystemInfo madrid;  // 2026-03-29T01:00Z: 02:00 becomes 03:00
    // The offset depends on the instant asked for, so a local reading has to be placed on one side
    // of the change first. The skipped 02:30 counted with 3600 is 01:30 UTC, half an hour after
    // the change.
    madrid.utcOffsetAt = [](std::int64_t unixSeconds) { return unixSeconds < 1'774'746'000 ? 3600 : 7200; };
    struct Row {
        const char* name;
        const char* text;
        const SystemInfo* device;
        // Empty when ParseDate must refuse the text.
        std::optional<std::int64_t> unixSeconds;
    };
    // The December rows start from midnight UTC of the 18th, 1'797'552'000. The device's midnight
    // at +3600 comes an hour earlier, 1'797'548'400; its 10:30 adds 37'800 and takes off 3'600,
    // giving 1'797'586'200; a written -05:00 adds 18'000, giving 1'797'570'000.
    const Row rows[] = {
        {"a date alone is the device's midnight", "2026-12-18", &madridWinter, 1'797'548'400},
        {"a date alone without a device is UTC midnight", "2026-12-18", nullptr, 1'797'552'000},
        {"a time without a zone is the device's", "2026-12-18T10:30:00", &madridWinter, 1'797'586'200},
        {"Z is UTC whatever the device", "2026-12-18T00:00:00Z", &madridWinter, 1'797'552'000},
        {"an offset is its own zone", "2026-12-18T00:00:00-05:00", &madridWinter, 1'797'570'000},
        {"a fraction is dropped toward the past", "2026-12-18T00:00:00.75Z", nullptr, 1'797'552'000},
        {"the day before a change", "2026-03-28", &madrid, 1'774'652'400},
        {"the day after a change", "2026-03-30", &madrid, 1'774'821'600},
        {"a skipped reading counts with the winter offset", "2026-03-29T02:30:00", &madrid, 1'774'747'800},
        {"a date with a space before the time", "2026-12-18 00:00:00", nullptr, std::nullopt},
        {"a month 13", "2026-13-01", nullptr, std::nullopt},
        {"30 February", "2026-02-30", nullptr, std::nullopt},
        {"a day of one digit", "2026-12-1", nullptr, std::nullopt},
        {"signs in the year", "+026-12-18", nullptr, std::nullopt},
        {"an empty text", "", nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<json::DateTime> parsed = ParseDate(row.text);
        // Must stop on a mismatch: past it, a parsed date is known to have an expected instant to
        // read.
        ASSERT_EQ(parsed.has_value(), row.unixSeconds.has_value());
        if (parsed) {
            EXPECT_EQ(DeviceUnixSeconds(*parsed, row.device), *row.unixSeconds);
        }
    }
}

}  // namespace
}  // namespace platform
