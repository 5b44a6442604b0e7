// Feeds arbitrary files to the unit configuration reader. Anything is taken without undefined
// behaviour; a file it accepts is written and read back to the same configuration, and the
// writer's text is stable.
//
// The readers are compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches them.
#include "production/ConfigFile.cpp"
#include "production/JsonPositions.cpp"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const JsonRead json = JsonPositions::Parse(bytes);
    check(json.ok() || json.errorAt.line >= 1);
    const ConfigFileRead read = ConfigFile::Parse(bytes);
    if (!read.ok())
        return 0;
    const QByteArray written = ConfigFile::Format(read.config);
    const ConfigFileRead back = ConfigFile::Parse(written);
    check(back.ok());
    check(back.config.sections.size() == read.config.sections.size());
    for (qsizetype i = 0; i < read.config.sections.size(); ++i) {
        const ConfigSection& a = read.config.sections.at(i);
        const ConfigSection& b = back.config.sections.at(i);
        check(a.group == b.group && a.values.size() == b.values.size());
        for (qsizetype k = 0; k < a.values.size(); ++k)
            check(a.values.at(k).key == b.values.at(k).key &&
                  a.values.at(k).value == b.values.at(k).value);
    }
    check(ConfigFile::Format(back.config) == written);
    return 0;
}
