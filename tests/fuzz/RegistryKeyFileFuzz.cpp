// The first line is a key path, the rest the key's file: the key name never
// leaves the current folder, and every value of the file reads as each type
// or falls back to the default.
#include "fuzz/FuzzSupport.h"
#include "services/ini/IniValues.h"
#include "services/registry/RegistryStore.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [keyPath, content] = fuzz::SplitFirstLine(fuzz::Bytes(data, size));
    const std::optional<std::string> name = services::RegistryKeyName(keyPath);
    std::string section = "Key";
    if (name) {
        FUZZ_CHECK(name->find('/') == std::string::npos && name->find('\\') == std::string::npos);
        FUZZ_CHECK(*name != "." && *name != "..");
        FUZZ_CHECK(services::RegistryKeyFile(*name).find('/') == std::string::npos);
        section = *name;
    }
    const services::TIniFile ini(fuzz::ScratchFile("key.reg", content));
    for (const std::string& sectionName : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(sectionName)) {
            services::ReadBool(ini, sectionName, key, false);
            services::ReadInt64(ini, sectionName, key, 0);
            services::ReadInteger(ini, sectionName, key, 0);
            services::ReadFloat(ini, sectionName, key, 0);
            for (auto form : {services::TDateTimeForm::Date, services::TDateTimeForm::DateTime,
                              services::TDateTimeForm::Time}) {
                services::ReadDateTime(ini, sectionName, key, form, 0);
            }
            const std::string bytes = services::ReadBinary(ini, sectionName, key);
            FUZZ_CHECK(services::HexToBytes(services::BytesToHex(bytes)) == bytes);
        }
    }
    ini.ReadSectionValues(section);
    return 0;
}
