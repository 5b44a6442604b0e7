#pragma once

#include <cstdint>

// A navigation scheme by number, as the console names it and as the unit report and the
// windows label it.
struct SchemeInfo {
    int32_t scheme;
    const char* key;   // "channel select", "hpr", "tone", "spanwave"; "none" for no scheme
    const char* label; // "Channel Select", "HPR", ...; "" for no scheme
};

const SchemeInfo& SchemeOf(int32_t scheme);
inline const char* SchemeName(int32_t scheme) {
    return SchemeOf(scheme).key;
}
inline const char* SchemeLabel(int32_t scheme) {
    return SchemeOf(scheme).label;
}
