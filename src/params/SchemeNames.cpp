/*
 * Maps a scheme number to its console name and window text; an unknown number, 0 included, gets
 * the "none" entry with an empty window text.
 */
#include "params/SchemeNames.h"

namespace {
constexpr SchemeInfo kSchemes[] = {
    {1, "channel select", "Channel Select"},
    {2, "hpr", "HPR"},
    {3, "tone", "Vendrakos Tone"},
    {4, "spanwave", "Vendrakos Spanwave"},
};
constexpr SchemeInfo kNone{0, "none", ""};
} // namespace

const SchemeInfo& SchemeOf(int32_t scheme) {
    for (const SchemeInfo& s : kSchemes)
        if (s.scheme == scheme)
            return s;
    return kNone;
}
