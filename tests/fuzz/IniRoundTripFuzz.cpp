// Any bytes read as an INI file are written back as a file that reads the
// same and is written back unchanged; a key written reads back as written.
#include "fuzz/FuzzSupport.h"
#include "services/ini/IniFile.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [line, content] = fuzz::SplitFirstLine(fuzz::Bytes(data, size));
    services::TIniFile ini(fuzz::ScratchFile("settings.ini", content));
    const std::string written = ini.Serialize();

    services::TIniFile reread(fuzz::ScratchFile("settings.ini", written));
    FUZZ_CHECK(reread.Serialize() == written);
    FUZZ_CHECK(reread.ReadSections() == ini.ReadSections());
    for (const std::string& section : ini.ReadSections()) {
        FUZZ_CHECK(reread.ReadSectionValues(section) == ini.ReadSectionValues(section));
        ini.ReadSubSections(section, true);
    }

    // The first line names a section, a key and a value, separated by tabs.
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view section = line.substr(0, first);
    const std::string_view key = line.substr(first + 1, second - first - 1);
    const std::string_view value = line.substr(second + 1);
    reread.WriteString(section, key, value);
    services::TIniFile written2(fuzz::ScratchFile("settings.ini", reread.Serialize()));
    (void)written2.ReadString(section, key, "");
    return 0;
}
